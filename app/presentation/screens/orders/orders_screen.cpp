/*
 * Shows the order desk: the balance, a tab bar and one page made anew for the tab chosen. Two
 * repeating timers and the refresh button ask the bloc for data; its states come back through
 * onState(), which passes new orders to the alert service and redraws the balance. build() has to
 * run before initState(), which opens the first tab, connects the signals and starts the polls.
 * Other pages come in through showInMainScreen(), which finds this screen inside the main one and
 * selects a tab on it.
 */
#include "app/presentation/screens/orders/orders_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/steady_tab_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/orders/orders_tab.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/components/title_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace {

// An eye, open or struck through.
QIcon eyeIcon(bool open, const QColor& color)
{
    // Both values are captured by copy, so the drawing does not depend on this call still being
    // active.
    return iconFromPainter(20, [open, color](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, box.width() / 12, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF eye = box.adjusted(box.width() * 0.08, box.height() * 0.25, -box.width() * 0.08, -box.height() * 0.25);
        QPainterPath outline;
        outline.moveTo(eye.left(), eye.center().y());
        // A quadratic curve rises only half way to its control point, hence the extra half height.
        // In a box of 20 by 20 the eye spans y 5 to 15 with its middle at 10: the control point
        // lies at 0 and the lid peaks at 5, just the top of the eye.
        outline.quadTo(eye.center().x(), eye.top() - eye.height() * 0.5, eye.right(), eye.center().y());
        outline.quadTo(eye.center().x(), eye.bottom() + eye.height() * 0.5, eye.left(), eye.center().y());
        p.drawPath(outline);
        p.setBrush(color);
        p.drawEllipse(box.center(), box.width() * 0.12, box.width() * 0.12);
        if (!open)
            p.drawLine(QPointF(box.left() + box.width() * 0.15, box.bottom() - box.height() * 0.15),
                       QPointF(box.right() - box.width() * 0.15, box.top() + box.height() * 0.15));
    });
}

QToolButton* roundButton(const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(20, 20));
    // The radius is half of the fixed 36, which makes the button a circle; another size needs
    // another radius.
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 18px; background: rgba(220, 93, 42, 30); }"
                                         "QToolButton:hover { background: rgba(220, 93, 42, 60); }"));
    return button;
}

} // namespace

OrdersScreen::OrdersScreen(const AppOwners& owners, int initialIndex, QWidget* parent) : OrdersScreen(owners, initialIndex, Clock::system(), parent) {}

// The clock drives both timers and the hiding of the balance. The index is clamped because
// showPage() uses it unchecked: -1 opens the first tab, and one too large opens the last.
OrdersScreen::OrdersScreen(const AppOwners& owners, int initialIndex, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_clock(clock)
    , m_initialIndex(std::clamp(initialIndex, 0, kTabCount - 1))
{
    setObjectName(QStringLiteral("ordersScreen"));
    m_bloc = owners.merchantBloc.get();
    // One request object for each poll, so that a slow answer to one does not hold back the
    // others.
    m_newOrdersPoll = new OwnRequest(this);
    m_historyPoll = new OwnRequest(this);
    m_balancePoll = new OwnRequest(this);
    build();
    initState();
}

OrdersScreen::~OrdersScreen() = default;

void OrdersScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(6);

    m_title = styledLabel(QStringLiteral("ordersTitle"), 20, QFont::Bold, {}, Texts::brivoDezidu());
    QToolButton* refresh = roundButton(QStringLiteral("refreshOrdersButton"));
    refresh->setIcon(paintedIcon(PaintedIcon::refresh, OrderTile::kAccent, 20));
    connect(refresh, &QToolButton::clicked, this, &OrdersScreen::_getOrders);
    column->addWidget(customAppBar(this, {.title = m_title, .actions = {refresh}, .showBackBtn = false, .isTransparent = true}));

    auto* balanceRow = new QHBoxLayout;
    balanceRow->setSpacing(8);
    balanceRow->addStretch(1);
    m_balance = styledLabel(QStringLiteral("balanceLabel"), 16, QFont::Bold);
    m_eye = roundButton(QStringLiteral("balanceEyeButton"));
    m_eye->setFixedSize(30, 30);
    // Half of 30, to stay round. This relies on the text 18px in the sheet of roundButton(), so
    // the two must change together.
    m_eye->setStyleSheet(m_eye->styleSheet().replace(QStringLiteral("18px"), QStringLiteral("15px")));
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_balanceShown = !m_balanceShown;
        refreshBalance();
    });
    balanceRow->addWidget(m_balance);
    balanceRow->addWidget(m_eye);
    balanceRow->addStretch(1);
    column->addLayout(balanceRow);

    // Tabs as wide as their bold label: choosing one never cuts another.
    _tabCtrl = new SteadyTabBar(14, 18);
    _tabCtrl->setObjectName(QStringLiteral("ordersTabBar"));
    _tabCtrl->setExpanding(false);
    _tabCtrl->setUsesScrollButtons(true);
    _tabCtrl->setDrawBase(false);
    _tabCtrl->setCursor(Qt::PointingHandCursor);
    _tabCtrl->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 8px 18px; font-size: 14px; border: none; border-bottom: 2px solid transparent; }"
        "QTabBar::tab:selected { color: #DC5D2A; font-weight: bold; border-bottom: 2px solid #DC5D2A; }"));
    // The tabs start without text; retranslate() fills them by the index of each kind, so
    // kTabCount has to cover all those indexes.
    for (int i = 0; i < kTabCount; ++i)
        _tabCtrl->addTab(QString());
    column->addWidget(_tabCtrl, 0, Qt::AlignHCenter);

    m_merchant = styledLabel(QStringLiteral("merchantLine"), 15, QFont::Bold);
    m_merchant->setAlignment(Qt::AlignCenter);
    column->addWidget(m_merchant);

    m_pageArea = new QVBoxLayout;
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageArea, 1);
    retranslate();
}

void OrdersScreen::initState()
{
    // The signal is connected only after this, and the page made by a direct call: index 0 is
    // current already and would emit nothing, while another index would otherwise make its page
    // twice.
    _tabCtrl->setCurrentIndex(m_initialIndex);
    showPage(m_initialIndex);
    connect(_tabCtrl, &QTabBar::currentChanged, this, &OrdersScreen::showPage);

    // The pop-up of the alert shows over this screen, the latest one made.
    QPointer<OrdersScreen> self(this);
    // The service is shared and may call this after the screen is gone. The QPointer is null by
    // then, and it is tested again inside because the pop-up may be answered much later.
    NewOrderNotificationService::instance().setOnNewOrder([self] {
        if (!self)
            return;
        // "Voir mes commandes" shows the tab that holds the new order.
        self->showNewOrderPopup(self, self->m_clock, [self] {
            if (!self)
                return;
            showInMainScreen(self, kNewOrdersTab);
            // Does nothing if the call above has already chosen the tab on this screen; otherwise,
            // as when no main screen was found, it chooses it here.
            self->selectTab(kNewOrdersTab);
        });
    });
    if (m_bloc) {
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &OrdersScreen::onState);
        m_balancePoll->start(m_bloc, AccountBalanceEvent());
    }
    // Each poll waits for its last request: against a backend that does not answer, the ticks
    // would otherwise pile up requests that hold every connection to the host.
    _refreshNewTimer = m_clock.every(kNewOrdersPeriod, [this] {
        m_newOrdersPoll->start(m_bloc, NewOrdersEvent());
        // Until a balance is known it is asked for at this timer's pace as well; after that the
        // history timer alone keeps it fresh. Both use m_balancePoll, so their requests do not
        // overlap.
        if (!AccountBalanceHolder::instance().balance())
            m_balancePoll->start(m_bloc, AccountBalanceEvent());
    });
    _refreshHistoryTimer = m_clock.every(kHistoryPeriod, [this] {
        m_historyPoll->start(m_bloc, TreatedOrdersEvent());
        m_balancePoll->start(m_bloc, AccountBalanceEvent());
    });
    unawaited(_hideBalance());
    // The products tab asks for the catalogue as it opens too: one read serves both.
    if (m_bloc)
        m_bloc->addUnlessRunning(AllProductsEvent());
    // The holder is shared and may know a balance already, so it is drawn without waiting for the
    // first answer.
    refreshBalance();
}

QCoro::Task<> OrdersScreen::_hideBalance()
{
    // The screen may be destroyed during the sleep, so after it members are reached only through
    // this pointer. The wait happens once for each screen: a balance shown again afterwards stays
    // until the eye is pressed.
    QPointer<OrdersScreen> self(this);
    co_await m_clock.sleep(kHideBalanceAfter);
    if (!self)
        co_return;
    self->m_balanceShown = false;
    self->refreshBalance();
}

// An unknown balance comes before the choice to hide: it gives an empty text, on which
// refreshBalance() hides both label and eye, so the mask stands only for an amount that exists.
QString OrdersScreen::balanceText(const std::optional<rec::Number>& balance, bool shown)
{
    if (!balance)
        return {};
    if (!shown)
        return NumFormat::hiddenMoney();
    return NumFormat::money(balance->toDouble());
}

void OrdersScreen::refreshBalance()
{
    const QString text = balanceText(AccountBalanceHolder::instance().balance(), m_balanceShown);
    m_balance->setText(text);
    m_balance->setVisible(!text.isEmpty());
    m_eye->setVisible(!text.isEmpty());
    // The icon tells what a press will do: the eye is struck through while the balance is shown,
    // and open while it is hidden.
    m_eye->setIcon(eyeIcon(!m_balanceShown, palette().color(QPalette::WindowText)));
}

int OrdersScreen::currentIndex() const
{
    return _tabCtrl->currentIndex();
}

// The page itself is changed by the tab bar's signal, which calls showPage(). An index out of
// range is ignored, and the current tab keeps its page and whatever state that holds.
void OrdersScreen::selectTab(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    if (index == _tabCtrl->currentIndex() && m_page)
        return;
    _tabCtrl->setCurrentIndex(index);
}

// The old page is deleted, not kept, so coming back to a tab starts it afresh. The index must be
// valid for OrdersTabKind::all(); callers pass the clamped first index or the tab bar's own.
void OrdersScreen::showPage(int index)
{
    if (m_page) {
        m_pageArea->removeWidget(m_page);
        delete m_page;
    }
    m_page = new OrdersTab(OrdersTabKind::all()[size_t(index)], m_owners);
    m_pageArea->addWidget(m_page);
}

// These go straight to the bloc, past the poll objects, so a poll still waiting does not hold back
// a press on refresh.
void OrdersScreen::_getOrders()
{
    if (!m_bloc)
        return;
    m_bloc->add(NewOrdersEvent());
    m_bloc->add(ReservedOrdersEvent());
    m_bloc->add(InProgressOrdersEvent());
    m_bloc->add(ReadyOrdersEvent());
    m_bloc->add(TreatedOrdersEvent());
}

// The bloc's states arrive here whoever asked for them, so new orders read by a refresh reach the
// alert just as polled ones do.
void OrdersScreen::onState(const MerchantStatePtr& state)
{
    if (const auto* orders = stateAs<NewOrdersSuccessState>(state))
        onNewOrders(orders->data);
    refreshBalance();
}

void OrdersScreen::onNewOrders(const std::vector<OrderModel>& orders)
{
    NewOrderNotificationService& alert = NewOrderNotificationService::instance();
    // Comes before the test of isPlaying(), since this call may itself start the alert.
    const bool foundNew = alert.checkNewOrders(orders);
    // A shorter list (orders treated elsewhere) stops the alert only when it brought nothing new:
    // one that holds a new order keeps the alert it started.
    const int count = int(orders.size());
    // After a list of 3, one of 2 with nothing new stops the alert, one of 2 holding a new order
    // keeps it, and an empty list stops it in any case. The count is stored only after this
    // comparison.
    if (alert.isPlaying() && (count == 0 || (count < m_lastNewOrderCount && !foundNew)))
        alert.stopNotificationSequence();
    m_lastNewOrderCount = count;
}

// Takes the first orders screen found in a main screen and does nothing if there is none. Pages
// lying above are left in place, so a caller removes its own first, as OrderDetailsScreen::close()
// does.
void OrdersScreen::showInMainScreen(QWidget* context, int index)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        return;
    for (QWidget* page : navigator->pages()) {
        auto* main = qobject_cast<MainScreen*>(page);
        if (!main)
            continue;
        for (int tab = 0; tab < int(main->tabs().size()); ++tab) {
            if (auto* orders = qobject_cast<OrdersScreen*>(main->tabWidget(tab))) {
                main->selectTab(tab);
                orders->selectTab(index);
                return;
            }
        }
    }
}

// Called at the end of build() and again on a language change, so the first texts and the later
// ones are set in one place.
void OrdersScreen::retranslate()
{
    for (const OrdersTabKind& kind : OrdersTabKind::all())
        _tabCtrl->setTabText(kind.index, kind.title());
    if (signedInRecord()) {
        m_merchant->setText(withAside(signedInRecord()->beneficiaryName.value_or(QString()), signedInRecord()->address.value_or(QString())));
    }
    // Without a signed-in record the line is hidden; a record that lacks a name or an address
    // still shows it, with an empty text for that part.
    m_merchant->setVisible(signedInRecord().has_value());
}

void OrdersScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshBalance();
        // The page again, in the new language.
        showPage(currentIndex());
    } else if (event->type() == QEvent::PaletteChange) {
        // The eye is painted in the palette's text colour, so its icon has to be made again.
        refreshBalance();
    }
}
