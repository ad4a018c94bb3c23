/*
 * Shows a merchant's sold and scanned tickets on two tabs under the balance. Each list has its own
 * OwnRequest, KeptListState, model and page: loadList starts the request, the ended method fills
 * the model and settles the state, and the changed signal has showLists redraw the pages. The
 * reload button and a five-minute timer read both lists, while the end of a sale on the shared
 * bloc reads the sales alone. The balance, the eye and the merchant's name are redrawn together by
 * redrawBalance.
 */
#include "app/presentation/screens/ticketing/ticket_orders_history_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/bought_ticket_tile.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/ticketing_sale_details_screen.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/screens/ticketing/ticketing_widgets.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/event_dates.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "app/data/server_settings.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/components/title_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

using namespace std::chrono_literals;

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
constexpr int kSaleHeight = 64;
constexpr int kRowSpacing = 5;

QString saleTime(const TicketOrderHistoryModel& sale)
{
    return ticketSaleTimeText(sale.date, currentLocalDateTime().date(), QStringLiteral("yMMMd"), AppLocalizations::of().languageCode());
}

// The end of one list request: the data of its success (which the caller shows); otherwise the
// state is told why no list came (a request that ended without an answer state was refused).
template <typename Kind>
const typename RequestState<Kind, RequestPhase::success>::Data* endedList(KeptListState& list, const MerchantStatePtr& last)
{
    // The pointer leads into the state held by last and is good only as long as that is kept. On
    // success list is left alone: the caller must store the data first and then call readGave
    // itself.
    if (const auto* success = stateAs<RequestState<Kind, RequestPhase::success>>(last))
        return &success->data;
    const auto* error = stateAs<RequestState<Kind, RequestPhase::error>>(last);
    list.readFailed(error ? error->data : ReadFailure::refused);
    return nullptr;
}

// One sale: the event name and a chevron; below, the time and the status in its colour.
class TicketSaleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TicketOrderHistoryModel* sale = RecordListModel<TicketOrderHistoryModel>::recordAt(index);
        if (!sale)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A row is 64 + 5 = 69 high and the card takes 60 of it: 2 stay free above, and 2 plus the
        // row spacing of 5 below.
        const QRect card = option.rect.adjusted(4, 2, -4, -kRowSpacing - 2);
        TilePainting::shadowedCard(*painter, card, option.palette.color(QPalette::Window), 15);
        const QRect chevron(card.right() - 34, card.center().y() - 10, 20, 20);
        // This pen draws the chevron, the name and the time, until the status colour replaces it.
        painter->setPen(QPen(option.palette.color(QPalette::WindowText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(QPolygonF({QPointF(chevron.left() + 6, chevron.top() + 3), QPointF(chevron.right() - 6, chevron.center().y()),
                                         QPointF(chevron.left() + 6, chevron.bottom() - 3)}));
        const int left = card.left() + 14;
        // The text ends 8 before the chevron. In a row 400 wide the card runs from 4 to 395, the
        // chevron starts at 361 and the text at 18, which leaves 335.
        const int width = chevron.left() - 8 - left;
        const QFont nameFont = TilePainting::font(option.font, 15, QFont::DemiBold);
        painter->setFont(nameFont);
        painter->drawText(QRect(left, card.top() + 8, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(sale->eventName, Qt::ElideRight, width));
        const QFont smallFont = TilePainting::font(option.font, 13);
        const QFontMetrics metrics(smallFont);
        painter->setFont(smallFont);
        const QString time = saleTime(*sale) + QLatin1Char(' ');
        // Capped at width, so that a very long time leaves the status a width of 0 and not a
        // negative one. With 335 in all and a time of 120, the status starts 120 further right and
        // may take 215.
        const int timeWidth = std::min(width, metrics.horizontalAdvance(time));
        const QRect line(left, card.top() + 32, width, 20);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(time, Qt::ElideRight, width));
        painter->setPen(TicketOrdersHistoryScreen::statusColor(sale->code));
        painter->drawText(line.adjusted(timeWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(QLatin1Char('(') + sale->status + QLatin1Char(')'), Qt::ElideRight, width - timeWidth));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(TilePainting::rowWidth(option), kSaleHeight + kRowSpacing);
    }
};

} // namespace

// Holds the sales and builds the text of each from the fields the delegate draws: name and time
// joined by a comma, then the status through withAside.
class TicketSaleListModel : public RecordListModel<TicketOrderHistoryModel> {
public:
    explicit TicketSaleListModel(QObject* parent)
        : RecordListModel<TicketOrderHistoryModel>(
              [](const TicketOrderHistoryModel& sale) {
                  return withAside(joinedParts({sale.eventName, saleTime(sale)}, QStringLiteral(", ")), sale.status);
              },
              parent)
    {
    }
};

TicketOrdersHistoryScreen::TicketOrdersHistoryScreen(const AppOwners& owners, QWidget* parent) : TicketOrdersHistoryScreen(owners, Clock::system(), parent) {}

TicketOrdersHistoryScreen::TicketOrdersHistoryScreen(const AppOwners& owners, Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock), m_owners(owners)
{
    setObjectName(QStringLiteral("ticketOrdersHistoryScreen"));
    m_bloc = owners.merchantBloc.get();
    // The requests must exist before build() connects the controls that read lists through them,
    // and before the first _getSales.
    m_salesRequest = new OwnRequest(this);
    m_scannedRequest = new OwnRequest(this);
    build();
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &TicketOrdersHistoryScreen::onState);
    // The timer may tick when the screen is already gone, so its function holds a guarded pointer
    // and not this.
    QPointer<TicketOrdersHistoryScreen> self(this);
    _refreshTimer = m_clock.every(300s, [self] {
        if (self)
            self->_getOrders();
    });
    unawaited(_hideBalance());
    _getSales();
}

TicketOrdersHistoryScreen::~TicketOrdersHistoryScreen() = default;

QColor TicketOrdersHistoryScreen::statusColor(const QString& code)
{
    // Only "04", for which openSale gives the error message, is red; every other code is green,
    // the pending "03" included.
    return code == QStringLiteral("04") ? QColor::fromRgba(0xFFF44336) : QColor::fromRgba(0xFF4CAF50);
}

QString TicketOrdersHistoryScreen::balanceText(bool shown)
{
    // With no balance known the text is empty whatever shown says, and redrawBalance hides the
    // whole row.
    const std::optional<rec::Number> balance = AccountBalanceHolder::instance().balance();
    if (!balance)
        return {};
    if (!shown)
        return NumFormat::hiddenMoney();
    return NumFormat::money(balance->toDouble());
}

void TicketOrdersHistoryScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    m_title = styledLabel(QStringLiteral("ticketHistoryTitle"), 20, QFont::Bold, {}, Texts::brivoDezidu());
    QToolButton* reload = ticketingReloadButton(QStringLiteral("reloadTicketHistoryButton"));
    connect(reload, &QToolButton::clicked, this, &TicketOrdersHistoryScreen::_getOrders);
    column->addWidget(customAppBar(this, {.title = m_title, .actions = {reload}, .showBackBtn = false, .isTransparent = true}));

    auto* band = new QWidget;
    band->setFixedHeight(60);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(0, 0, 0, 0);
    bandColumn->setSpacing(2);
    m_balanceRow = new QWidget;
    auto* balanceRow = new QHBoxLayout(m_balanceRow);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    m_balance = styledLabel(QStringLiteral("ticketBalanceLabel"), 15, QFont::DemiBold);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("ticketBalanceEyeButton"));
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setFixedSize(26, 26);
    m_eye->setIconSize(QSize(16, 16));
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border-radius: 13px; background: white; border: none; }"));
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_balanceShown = !m_balanceShown;
        redrawBalance();
    });
    balanceRow->addStretch(1);
    balanceRow->addWidget(m_balance);
    balanceRow->addWidget(m_eye);
    balanceRow->addStretch(1);
    bandColumn->addWidget(m_balanceRow);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("ticketHistoryTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px 12px; border: none; border-bottom: 2px solid transparent;"
                                         " background: transparent; }"
                                         "QTabBar::tab:selected { border-bottom: 2px solid %1; font-weight: bold; }")
                              .arg(kBrand.name()));
    // The labels are filled in by retranslate. The order matters: tab 0 is the sales and tab 1 the
    // scanned tickets, as the tab's index is used directly to choose the page in m_pages.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    bandColumn->addWidget(m_tabs);
    column->addWidget(band);

    m_merchant = styledLabel(QStringLiteral("ticketHistoryMerchant"), 15, QFont::Bold);
    m_merchant->setAlignment(Qt::AlignCenter);
    column->addWidget(m_merchant);
    column->addSpacing(7);

    m_salesList = tileListView(QStringLiteral("ticketSalesList"));
    m_salesModel = new TicketSaleListModel(this);
    m_salesList->setModel(m_salesModel);
    m_salesList->setItemDelegate(new TicketSaleDelegate(m_salesList));
    auto open = [this](const QModelIndex& index) {
        if (const TicketOrderHistoryModel* sale = TicketSaleListModel::recordAt(index))
            unawaited(openSale(*sale));
    };
    connect(m_salesList, &QListView::clicked, this, open);
    connect(m_salesList, &QListView::activated, this, open);
    m_scannedList = tileListView(QStringLiteral("scannedTicketsList"));
    m_scannedModel = new BoughtTicketListModel(this);
    m_scannedList->setModel(m_scannedModel);
    m_scannedList->setItemDelegate(new BoughtTicketDelegate(m_scannedList, false));
    m_salesPage = new KeptListPage(QStringLiteral("ticketSales"), m_salesList, m_owners.connectivity, [this] { _getSales(); },
                                   {[] { return Texts::noTicketsFound(); },
                                    [] { return Texts::theTicketSalesCouldNotBe(); }});
    m_scannedPage = new KeptListPage(QStringLiteral("scannedTickets"), m_scannedList, m_owners.connectivity, [this] { _getTickets(); },
                                     {[] { return Texts::noTicketsFound(); },
                                      [] { return Texts::theValidatedTicketsCouldNotBe(); }});
    connect(&m_salesState, &KeptListState::changed, this, &TicketOrdersHistoryScreen::showLists);
    connect(&m_scannedState, &KeptListState::changed, this, &TicketOrdersHistoryScreen::showLists);
    new PullToRefresh({m_salesList}, [this] { _getSales(); }, this);
    new PullToRefresh({m_scannedList}, [this] { _getTickets(); }, this);
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_salesPage);
    m_pages->addWidget(m_scannedPage);
    // The scanned tickets are read when their tab is first opened, not with the screen. A reload
    // by button or timer sets m_scannedRequested too, so opening the tab after one does not ask
    // again.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_pages->setCurrentIndex(tab);
        if (tab == 1 && !m_scannedRequested)
            _getTickets();
    });
    column->addWidget(m_pages, 1);
    retranslate();
}

void TicketOrdersHistoryScreen::_getOrders()
{
    _getSales();
    _getTickets();
}

// Keeps one read per list under way. Calls during it are folded into a single repeat through the
// again flag: three calls while a read runs lead to one more read, not three. Without a bloc
// nothing is asked and the state stays as it is.
template <typename Event>
void TicketOrdersHistoryScreen::loadList(OwnRequest* request, bool& again, KeptListState& state,
                                         void (TicketOrdersHistoryScreen::*ended)(const MerchantStatePtr&))
{
    if (!m_bloc)
        return;
    // The running read may have been answered before the event that led to this call, such as a
    // sale just made, so its list may lack the change; the ended method asks once more.
    if (request->isRunning()) {
        again = true;
        return;
    }
    // Cleared before the start, so that only calls made from here on count for a repeat.
    again = false;
    state.readStarted();
    request->start(m_bloc, Event(), [this, ended](const MerchantStatePtr& last) { (this->*ended)(last); });
}

void TicketOrdersHistoryScreen::_getSales()
{
    loadList<GetTicketsSalesEvent>(m_salesRequest, m_salesAgain, m_salesState, &TicketOrdersHistoryScreen::salesEnded);
}

void TicketOrdersHistoryScreen::_getTickets()
{
    // Noted here and not in the tab handler, so that a read asked for by another caller counts as
    // the first one too.
    m_scannedRequested = true;
    loadList<GetScannedTicketsEvent>(m_scannedRequest, m_scannedAgain, m_scannedState, &TicketOrdersHistoryScreen::ticketsEnded);
}

void TicketOrdersHistoryScreen::salesEnded(const MerchantStatePtr& last)
{
    // On failure endedList has told the state why and the model is untouched, so the last list
    // read remains. On success the records must be in the model before readGave, because showLists
    // looks at whether it is empty.
    if (const auto* sales = endedList<GetTicketsSalesKind>(m_salesState, last)) {
        m_salesModel->setRecords(*sales);
        m_salesState.readGave();
    }
    // Checked after success and failure alike. The request must no longer count as running at this
    // point, or loadList would only set the flag again and no read would follow.
    if (m_salesAgain)
        _getSales();
}

void TicketOrdersHistoryScreen::ticketsEnded(const MerchantStatePtr& last)
{
    if (const auto* tickets = endedList<GetScannedTicketsKind>(m_scannedState, last)) {
        m_scannedModel->setRecords(*tickets);
        m_scannedState.readGave();
    }
    if (m_scannedAgain)
        _getTickets();
}

void TicketOrdersHistoryScreen::showLists()
{
    // Serves the changed signal of both states, so a change in one list also draws the page of the
    // other, from its unchanged state.
    m_salesPage->showList(m_salesState, m_salesModel->records().empty());
    m_scannedPage->showList(m_scannedState, m_scannedModel->records().empty());
}

QCoro::Task<> TicketOrdersHistoryScreen::_hideBalance()
{
    // Started once, from the constructor. The screen can be closed during the 20 seconds, so
    // everything after the wait goes through self. A balance shown again by the eye after that
    // stays until the eye is pressed.
    QPointer<TicketOrdersHistoryScreen> self(this);
    Clock& clock = m_clock;
    co_await clock.sleep(20s);
    if (!self)
        co_return;
    self->m_balanceShown = false;
    self->redrawBalance();
}

void TicketOrdersHistoryScreen::onState(const MerchantStatePtr& state)
{
    // The balance and the signed-in record live outside this screen and no signal of theirs is
    // connected here, so each state of the bloc is taken as an occasion to read them again.
    redrawBalance();
    // A ticket sale has ended (recorded, or told without an answer that says it was not): the
    // sales list is read again, so that the new sale shows without a manual refresh.
    if (stateAs<SellTicketSuccessState>(state) || stateAs<SellTicketErrorState>(state))
        _getSales();
}

// Answers a click on a sale with a message for codes "03" and "04" and with the details page for
// the others. The sale is taken by value, because a reload can replace the model's records while
// the dialog or page is open.
QCoro::Task<> TicketOrdersHistoryScreen::openSale(TicketOrderHistoryModel sale)
{
    QPointer<TicketOrdersHistoryScreen> self(this);
    if (sale.code == QStringLiteral("03") || sale.code == QStringLiteral("04")) {
        const bool pending = sale.code == QStringLiteral("03");
        const ServerSettings& server = ServerSettings::instance();
        const std::optional<QString>& setting =
            pending ? server.ticketPurchasePendingMessage() : server.ticketPurchaseErrorMessage();
        // A message set on the server goes before the built-in text for the same case.
        QString message;
        if (setting)
            message = *setting;
        else if (pending)
            message = Texts::purchaseValidationIsInProgressPlease();
        else
            message = Texts::purchaseWasNotSuccessfullThereWas();
        co_await yesDialog(this, message, QStringLiteral("Information"));
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->push(new TicketingSaleDetailsScreen(m_owners, sale));
    if (self)
        self->_getSales();
}

void TicketOrdersHistoryScreen::redrawBalance()
{
    m_balanceRow->setVisible(AccountBalanceHolder::instance().balance().has_value());
    m_balance->setText(balanceText(m_balanceShown));
    // The icon tells what a press will do: visibilityOff stands while the balance is shown.
    m_eye->setIcon(paintedIcon(m_balanceShown ? PaintedIcon::visibilityOff : PaintedIcon::visibility, kBrand, 16));
    QString merchant;
    // Without a signed-in record the label is emptied and hidden; a missing name or address within
    // one counts as empty text.
    if (signedInRecord())
        merchant = withAside(signedInRecord()->beneficiaryName.value_or(QString()), signedInRecord()->address.value_or(QString()));
    m_merchant->setText(merchant);
    m_merchant->setVisible(signedInRecord().has_value());
}

void TicketOrdersHistoryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void TicketOrdersHistoryScreen::retranslate()
{
    m_tabs->setTabText(0, Texts::soldTickets());
    m_tabs->setTabText(1, Texts::scannedTickets());
    m_eye->setToolTip(Texts::showTheBalance());
    // Also fills the balance and the merchant's name for the first time, as build() ends with this
    // method.
    redrawBalance();
    // saleTime words the time in the current language while the row is painted, so a repaint
    // renews it.
    m_salesList->viewport()->update();
}
