/*
 * Builds the selling page and keeps it in step with the sale state, the cart manager, the
 * catalogue and the register session. The widgets are made once, and redraw() then recomputes
 * their texts, visibility, layout and the page on show from current data. User actions change the
 * shared state object or call a function in m_hooks, which the install functions run by the
 * constructor are there to supply. Clicks test a hook before calling it, so a button whose hook is
 * not set does nothing.
 */
#include "app/presentation/screens/selling/sell_products_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/fill_on_this_thread.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/screens/selling/container_choice.h"
#include "app/presentation/screens/selling/customer_picker.h"
#include "app/presentation/screens/selling/multi_payment_dialog.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_editing_hooks.h"
#include "app/presentation/screens/selling/sell_keyboard_focus.h"
#include "app/presentation/screens/selling/sell_payment_flow.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/selling/sell_printer_sheet.h"
#include "app/presentation/screens/selling/sell_printer_startup.h"
#include "app/presentation/screens/register/sell_register_session.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"
#include "app/presentation/screens/selling/sell_scanning.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/services/display/customer_display_service.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The line between the catalogue and the cart, drawn as a frame draws it but a band of rows at a
// time: the raster engine hands a line over 96 device rows long to its thread pool, and the
// hand-offs cost more than the line.
class DividerLine : public QFrame {
public:
    // VLine makes drawFrame() paint a single vertical rule, coloured by the style sheet that
    // build() sets on this widget.
    DividerLine() { setFrameShape(QFrame::VLine); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The lambda draws the whole frame each time it is called; the helper decides how the area
        // is cut into bands, so no offset or partial geometry is worked out here.
        paintInBandsOnThisThread(painter, rect(), kPictureBandDeviceLines, [&] { drawFrame(&painter); });
    }
};

const QColor kAccent = PosSellProductTileDelegate::kAccent;

// Returns a button without a parent; it gets one when the caller puts it in a row layout. The 20px
// radius is half of the fixed 40px side, which is what makes it a circle, so change the two
// together.
QToolButton* roundButton(const QString& objectName, const QIcon& icon)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 20px; background: rgba(220, 93, 42, 30); }"
                                         "QToolButton:hover { background: rgba(220, 93, 42, 60); }"));
    return button;
}

// Wraps a drawing function into an icon with a shared accent pen and no fill. The function is
// captured by value, so the painter holds its own copy and does not depend on the caller's
// temporary lambda.
QIcon drawnIcon(const std::function<void(QPainter&, const QRectF&)>& draw)
{
    return iconFromPainter(20, [draw](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and reaches 1 beyond the path, so an inset of 2 on each side keeps
        // strokes along the edge from being cut off. A 20 by 20 box leaves 16 by 16 to draw in.
        draw(p, box.adjusted(2, 2, -2, -2));
    });
}

// A missing provider counts as not automatic, so the screen then asks for an open register session
// as usual.
bool automaticRegister(const AppOwners& owners)
{
    const AutomaticCashRegisterProvider* automatic = owners.automaticCashRegister.get();
    return automatic && automatic->isAutomaticCashRegister();
}

// The register's owner once the root has made it (a screen in automatic mode asks for none).
const CashRegisterSessionProvider* madeRegister(const AppOwners& owners)
{
    // Only looks the owner up and may give null, so callers test the result before using it.
    return owners.cashRegisterSession.ifMade();
}

} // namespace

SellProductsScreen::SellProductsScreen(const AppOwners& owners, QWidget* parent) : SellProductsScreen(owners, Clock::system(), parent) {}

SellProductsScreen::SellProductsScreen(const AppOwners& owners, Clock& clock, QWidget* parent) : SellProductsScreen(owners, clock, nullptr, parent) {}

// The other two constructors end here. The order matters: the cart manager must be chosen before
// build(), which hands it to both panels, and build() must run before the first redraw(), which
// uses the widgets without checking them. Hooks can be set after build() because the buttons read
// m_hooks when clicked, not when connected.
SellProductsScreen::SellProductsScreen(const AppOwners& owners, Clock& clock, PosCartManager* cartManager, QWidget* parent)
    : QWidget(parent), m_owners(owners), m_clock(clock), m_state(new SellProductsScreenState(this, owners, clock)), m_cartManager(cartManager)
{
    setObjectName(QStringLiteral("sellProductsScreen"));
    // A caller may pass its own cart manager; null means the application's shared one. If that is
    // null too, redraw() returns without touching the widgets.
    if (!m_cartManager)
        m_cartManager = owners.posCart.get();
    build();
    connect(m_state, &SellProductsScreenState::redraw, this, &SellProductsScreen::redraw);
    m_state->followCarts(m_cartManager, [this] { redraw(); });
    installCartAndRegisterHooks(*this);
    SellScreenStartup::install(*this);
    redraw();
    installPaymentHooks(*this);
    installContainerHooks(*this);
    // Search results follow the application's catalogue too.
    connect(&PosCatalogue::instance(), &PosCatalogue::changed, this, [this] {
        // Without a search under way there are no results to renew. Otherwise the same query is
        // run again over the products as they are now.
        if (m_state->catalogueView().searching())
            _searchProduct();
    });
    SellScanning::installCatalogueInputs(*this);
    SellKeyboardFocus::install(*this);
    installMultiPayment(*m_state);
    SellPrinterStartup::install(*this);
    SellPrinterSheet::install(*this);
}

// Decides both whether scanning is enabled and whether the closed-register page is shown.
// Automatic mode is answered first and never counts as closed; in the other mode a register owner
// that has not been made yet counts as closed, just like one without an open session.
bool SellProductsScreen::registerClosed() const
{
    if (automaticRegister(m_owners))
        return false;
    // Sold only within a session the owner knows open (the last known one while it is unchecked).
    const CashRegisterSessionProvider* owner = madeRegister(m_owners);
    return !owner || !owner->hasOpenSession();
}

SellProductsScreen::~SellProductsScreen()
{
    // Runs in the destructor body, while this object's members and child widgets still exist; Qt
    // deletes the children later, in the base class.
    SellScreenStartup::dispose(*this);
}

// Gives the width that the wide and extra-large choices are based on, which is not this widget's
// own width. Inside a MainScreen, found by walking up the parents, the shell supplies the tab's
// size; anywhere else the enclosing window's width is used.
int SellProductsScreen::layoutWidth() const
{
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const MainScreen*>(up))
            return MainScreen::tabLayoutSize(this).width();
    return window()->width();
}

// Creates the widget tree once. Nothing here depends on the current sale or session; redraw()
// fills that in afterwards.
void SellProductsScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 0);
    column->setSpacing(6);
    column->addWidget(buildTitleBar());
    m_secondRow = buildSecondRow();
    column->addWidget(m_secondRow);

    column->addWidget(buildUncheckedNotice());

    m_body = new QStackedWidget;
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(loader(), 0, Qt::AlignCenter);
    m_closedRegister = _buildNoSessionBody(
        [this] {
            if (m_hooks._openSession)
                m_hooks._openSession();
        },
        [this] { unawaited(_loadSession(*this)); });

    m_sellingArea = new QWidget;
    m_sellingArea->setObjectName(QStringLiteral("sellingArea"));
    m_sellingLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_sellingArea);
    m_sellingLayout->setContentsMargins(0, 0, 0, 0);
    m_sellingLayout->setSpacing(0);
    m_catalogue = new SellCataloguePanel(*m_state, m_cartManager, m_hooks);
    m_cart = new SellCartPanel(*m_state, m_cartManager, m_hooks);
    m_divider = new DividerLine;
    m_divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
    m_sellingLayout->addWidget(m_catalogue, 2);
    m_sellingLayout->addWidget(m_divider);
    m_sellingLayout->addWidget(m_cart, 1);

    // The order of these three calls fixes the page numbers that redraw() selects: 0 for the
    // spinner, 1 for the closed register, 2 for the selling area. A page added before the last one
    // would shift them.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(m_closedRegister);
    m_body->addWidget(m_sellingArea);
    column->addWidget(m_body, 1);
}

QWidget* SellProductsScreen::buildTitleBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    m_refresh = roundButton(QStringLiteral("sellRefreshButton"), paintedIcon(PaintedIcon::refresh, kAccent, 20));
    connect(m_refresh, &QToolButton::clicked, this, &SellProductsScreen::_askRefresh);
    // In the button's place while the refresh reloads the catalogue.
    m_refreshing = loader(kAccent, 24);
    m_refreshing->setObjectName(QStringLiteral("sellRefreshLoader"));
    // Taking the button's size keeps the title from moving when redraw() swaps one for the other.
    m_refreshing->setFixedSize(m_refresh->size());
    m_refreshing->hide();
    m_title = styledLabel(QStringLiteral("sellTitle"), 20, QFont::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_closeSession = roundButton(QStringLiteral("closeSessionButton"), drawnIcon([](QPainter& p, const QRectF& b) {
                                     p.drawRoundedRect(b.adjusted(2, b.height() * 0.4, -2, 0), 2, 2);
                                     // Qt measures arcs in sixteenths of a degree, so 180 * 16 is
                                     // a half turn. Starting at 0, the three o'clock point, and
                                     // running counterclockwise, it traces the upper half of the
                                     // ellipse as an arch above the rounded box.
                                     p.drawArc(b.adjusted(b.width() * 0.25, 0, -b.width() * 0.25, -b.height() * 0.4), 0, 180 * 16);
                                 }));
    connect(m_closeSession, &QToolButton::clicked, this, [this] {
        if (m_hooks._closeCashSession)
            m_hooks._closeCashSession();
    });
    m_savedCarts = roundButton(QStringLiteral("savedCartsButton"), drawnIcon([](QPainter& p, const QRectF& b) {
                                   p.drawRect(b.adjusted(b.width() * 0.2, b.height() * 0.3, -b.width() * 0.05, -b.height() * 0.25));
                                   // The line ends exactly on the rectangle's top-left corner,
                                   // because 0.2 of the width and 0.3 of the height are the
                                   // offsets used for the rectangle above. Change them together or
                                   // the two come apart.
                                   p.drawLine(b.topLeft(), QPointF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.3));
                               }));
    connect(m_savedCarts, &QToolButton::clicked, this, [this] {
        if (m_hooks._showSavedCartsDialog)
            m_hooks._showSavedCartsDialog();
    });
    m_savedBadge = new QLabel(m_savedCarts);
    m_savedBadge->setObjectName(QStringLiteral("savedCartsBadge"));
    m_savedBadge->setAlignment(Qt::AlignCenter);
    m_savedBadge->setStyleSheet(QStringLiteral("QLabel { background: #E53935; color: white; border-radius: 8px; font-size: 10px; font-weight: bold; }"));
    // The badge is a child of the button and in no layout, so it is placed by hand. Starting at 24
    // and 16 wide, it ends at 40, the button's right edge, and so sits in the top right corner.
    // Its 8px radius is half of its side.
    m_savedBadge->setGeometry(24, 0, 16, 16);
    row->addWidget(m_refresh);
    row->addWidget(m_refreshing);
    row->addWidget(m_title, 1);
    row->addWidget(m_closeSession);
    row->addWidget(m_savedCarts);
    return bar;
}

QWidget* SellProductsScreen::buildUncheckedNotice()
{
    m_uncheckedNotice = new QWidget;
    m_uncheckedNotice->setObjectName(QStringLiteral("registerUncheckedNotice"));
    // The rule names the object so that the tinted background stays on the notice itself and does
    // not spread to the label and button inside it.
    m_uncheckedNotice->setStyleSheet(QStringLiteral("#registerUncheckedNotice { background: rgba(255, 152, 0, 30); border-radius: 8px; }"));
    auto* row = new QHBoxLayout(m_uncheckedNotice);
    row->setContentsMargins(12, 6, 8, 6);
    m_uncheckedText = styledLabel(QStringLiteral("registerUncheckedText"), 13, QFont::DemiBold, QColor(0xE6, 0x51, 0x00));
    m_uncheckedText->setWordWrap(true);
    m_uncheckedCheck = new QPushButton;
    m_uncheckedCheck->setObjectName(QStringLiteral("registerUncheckedCheck"));
    m_uncheckedCheck->setCursor(Qt::PointingHandCursor);
    m_uncheckedCheck->setStyleSheet(QStringLiteral("QPushButton { color: #E65100; border: none; padding: 4px 8px; font-weight: 600;"
                                                   " background: transparent; }"));
    connect(m_uncheckedCheck, &QPushButton::clicked, this, [this] { unawaited(_loadSession(*this)); });
    row->addWidget(m_uncheckedText, 1);
    row->addWidget(m_uncheckedCheck);
    // Starts hidden; redraw() shows it only while selling goes on in an open session that is
    // marked as unchecked.
    m_uncheckedNotice->hide();
    return m_uncheckedNotice;
}

QWidget* SellProductsScreen::buildSecondRow()
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_scan = roundButton(QStringLiteral("scanButton"), drawnIcon([](QPainter& p, const QRectF& b) {
                             for (int i = 0; i < 6; ++i) {
                                 // Six evenly spaced bars: the fractions run 0.1, 0.26, 0.42,
                                 // 0.58, 0.74 and 0.9, leaving the same margin of a tenth on both
                                 // sides.
                                 const qreal x = b.left() + b.width() * (0.1 + i * 0.16);
                                 p.drawLine(QPointF(x, b.top() + 2), QPointF(x, b.bottom() - 2));
                             }
                         }));
    connect(m_scan, &QToolButton::clicked, this, [this] {
        if (m_hooks._openScanner)
            m_hooks._openScanner();
    });
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("productSearchField"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(40);
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128, 128, 128, 90); border-radius: 10px; padding: 0 10px; }"));
    m_state->bindSearchField(m_searchField);
    // textChanged also fires when the program sets the text, so clearSearch() and the setText() in
    // redraw() take the same path as typing.
    connect(m_searchField, &QLineEdit::textChanged, this, &SellProductsScreen::onSearchChanged);
    m_customerPicker = new CustomerPicker;
    connect(m_customerPicker, &CustomerPicker::customerChosen, this, &SellProductsScreen::onCustomerChosen);
    m_servicePackages = roundButton(QStringLiteral("servicePackagesButton"), drawnIcon([](QPainter& p, const QRectF& b) {
                                        p.drawEllipse(b.adjusted(b.width() * 0.2, 0, -b.width() * 0.2, 0));
                                        p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom()));
                                    }));
    connect(m_servicePackages, &QToolButton::clicked, this, [this] {
        // The customer is looked up at the moment of the click and tested, since the value is
        // optional and must not be dereferenced when nobody is chosen.
        if (m_hooks._openCustomerServicePackagesSheet && m_state->saleInProgress().customer())
            m_hooks._openCustomerServicePackagesSheet(*m_state->saleInProgress().customer());
    });
    row->addWidget(m_scan);
    row->addWidget(m_searchField, 1);
    row->addWidget(m_customerPicker);
    row->addWidget(m_servicePackages);
    return holder;
}

// ---- drawing ----------------------------------------------------------------------------------

void SellProductsScreen::retranslate()
{
    // Fixed texts are set here and not in the build methods. As redraw() calls this each time, a
    // change of language needs no separate handling of the widgets.
    m_title->setText(Texts::sell());
    m_refresh->setToolTip(Texts::refresh());
    m_closeSession->setToolTip(Texts::closeTheRegisterSession());
    m_savedCarts->setToolTip(Texts::savedCarts());
    m_scan->setToolTip(Texts::scan());
    m_uncheckedText->setText(Texts::registerNotCheckedTheOpenSession());
    m_uncheckedCheck->setText(Texts::check());
    m_servicePackages->setToolTip(Texts::servicePackages());
    m_searchField->setPlaceholderText(Texts::name() + QStringLiteral(" ") + Texts::orText() + QStringLiteral(" ") + Texts::reference());
}

// Picks the arrangement from the width: side by side when wide, stacked with no divider when
// narrow. The stretch factors set here are a starting point, because redraw() sets them again once
// it knows whether the cart is shown.
void SellProductsScreen::relayout()
{
    const int width = layoutWidth();
    // The wide limit is inclusive and the extra-large one is not. resizeEvent() repeats both
    // comparisons and has to match them, or a resize could miss a change of layout.
    m_wide = width >= kWideWidth;
    m_extraLarge = width > kExtraLargeWidth;
    m_sellingLayout->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_sellingLayout->setStretchFactor(m_catalogue, m_wide ? 2 : 1);
    m_sellingLayout->setStretchFactor(m_cart, m_wide ? 1 : 0);
    m_divider->setVisible(m_wide);
    m_catalogue->setLayoutFlags(m_extraLarge, m_wide);
    m_cart->setWide(m_wide);
}

// Brings the whole screen in line with current data and can be called at any time after build().
// It reads everything afresh and does not rely on what changed, so callers need not say why they
// ask.
void SellProductsScreen::redraw()
{
    if (!m_cartManager)
        return;
    relayout();
    retranslate();
    m_automaticRegister = automaticRegister(m_owners);
    // The register's owner is followed from the moment the root has made it.
    _followSessionHolder(*this);
    const bool hasProducts = !PosCatalogue::instance().products().empty();
    const CashRegisterSessionProvider* sessions = madeRegister(m_owners);
    // True only when sessions is not null, so a later condition that tests sessionOpen first may
    // use the pointer without testing it again.
    const bool sessionOpen = sessions && sessions->hasOpenSession();
    m_closeSession->setVisible(sessionOpen);
    const size_t saved = m_cartManager->savedCarts().size();
    m_savedBadge->setVisible(saved > 0);
    m_savedBadge->setText(QString::number(qulonglong(saved)));
    m_secondRow->setVisible(hasProducts);
    m_customerPicker->setVisible(can(QStringLiteral("MOB.Sale.Customer")));
    m_customerPicker->setCustomer(m_state->saleInProgress().customer());
    m_servicePackages->setVisible(m_state->saleInProgress().customer().has_value());
    // Writes only when the texts differ. QLineEdit::setText() moves the cursor to the end and
    // drops the selection, which would disturb someone typing, as each keystroke changes the
    // search text through onSearchChanged().
    if (m_searchField->text() != m_state->catalogueView().searchText())
        m_searchField->setText(m_state->catalogueView().searchText());

    m_refresh->setVisible(!m_state->isRefreshing());
    m_refreshing->setVisible(m_state->isRefreshing());
    m_scan->setEnabled(!registerClosed());
    m_closedRegister->setLoading(sessions && sessions->isLoading());
    m_closedRegister->setUnchecked(sessions && sessions->isUnchecked() && !sessionOpen);
    // Selling on a session the backend could not confirm says so, and offers to check again.
    m_uncheckedNotice->setVisible(!m_automaticRegister && sessionOpen && sessions->isUnchecked() && !m_state->isLoading());
    m_uncheckedCheck->setEnabled(sessions && !sessions->isLoading());
    // Loading takes precedence over the closed page, so the spinner shows whatever the register's
    // state is.
    if (m_state->isLoading())
        m_body->setCurrentIndex(0);
    else if (registerClosed())
        m_body->setCurrentIndex(1);
    else
        m_body->setCurrentIndex(2);
    m_catalogue->refresh();
    m_cart->refresh();
    // A narrow screen has no room to spare for an empty cart, so there the cart appears with its
    // first product. A wide screen keeps it in view even when empty.
    const bool cartShown = m_wide || !m_cartManager->activeCart().products().empty();
    m_cart->setVisible(cartShown);
    // Wide gives catalogue and cart stretches of 2 and 1, so about 800 and 400 of 1200 pixels.
    // Narrow with products gives 0 and 1, leaving the spare height to the cart; narrow with an
    // empty cart gives 1 and 0.
    m_sellingLayout->setStretchFactor(m_catalogue, m_wide ? 2 : (cartShown ? 0 : 1));
    m_sellingLayout->setStretchFactor(m_cart, cartShown ? 1 : 0);
}

void SellProductsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = layoutWidth() >= kWideWidth;
    const bool extraLarge = layoutWidth() > kExtraLargeWidth;
    // Redraws only when a limit is crossed. Between limits the Qt layouts adapt by themselves, and
    // a full redraw for each step of a window drag would be wasted work.
    if (wide != m_wide || extraLarge != m_extraLarge)
        redraw();
}

void SellProductsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The width depends on the parents and the window, which may have changed since the last
    // redraw, so the layout is worked out again on showing.
    redraw();
}

void SellProductsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        m_state->setState();
}

// ---- search, customer, refresh ----------------------------------------------------------------

void SellProductsScreen::onSearchChanged(const QString& text)
{
    // The text is stored before the search runs, because _searchProduct() takes no argument and
    // relies on the catalogue view for the query.
    m_state->catalogueView().setSearchText(text);
    _searchProduct();
}

void SellProductsScreen::clearSearch()
{
    // Emptying the field emits textChanged, which resets the stored text and searches again
    // through onSearchChanged(). A field that is already empty emits nothing, so nothing runs.
    m_searchField->clear();
}

void SellProductsScreen::_searchProduct()
{
    // The search runs inside setState(), so the new results are part of a state change. The view
    // passes in the query, and the product list is fetched from the catalogue at that moment.
    m_state->setState([this] {
        m_state->catalogueView().search([this](const QString& query) { return m_search.search(PosCatalogue::instance().products().shared(), query); });
    });
}

void SellProductsScreen::onCustomerChosen(const CustomerModel& customer)
{
    // The lambda holds customer by reference, so it has to be run before this method returns.
    m_state->setState([&] { m_state->saleInProgress().chooseCustomer(customer); });
    // The greeting goes to the customer display only while the cart is empty; with products in it,
    // choosing a customer sends no greeting from here.
    if (m_cartManager && m_cartManager->activeCart().products().empty())
        m_state->customerDisplay().welcomeCustomer(customer.firstname);
    // focusWidget() gives the child of this screen that last took the focus, or null if there is
    // none.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// Refreshes at once when there is no cart manager or the active cart is empty. With products in
// the cart it asks first, and the refresh runs only from the dialog's callback.
void SellProductsScreen::_askRefresh()
{
    if (!m_cartManager || m_cartManager->activeCart().products().empty()) {
        m_state->_onRefresh();
        return;
    }
    // The answer arrives later, when the state object may already be gone. QPointer becomes null
    // in that case, and the callback then does nothing.
    QPointer<SellProductsScreenState> state = m_state;
    unawaited(yesDialog(this, Texts::refreshTheCatalogueTheCurrentCart(),
                        std::nullopt, [state] {
        if (state)
            state->_onRefresh();
    }));
}
