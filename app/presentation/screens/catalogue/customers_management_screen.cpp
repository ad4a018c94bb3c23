/*
 * Shows the merchant's customers as a searchable list driven by the states the bloc emits.
 * Requests go out through requestCustomers, but their answers come back through onState, which
 * stores the customers and tells m_state how the read went. A change of m_state, like a change of
 * the search text, leads to showCustomers, which filters the stored customers and picks the page
 * of the stack. The detail and editing pages are pushed on the navigator, and a result of true
 * from them starts another request.
 */
#include "app/presentation/screens/catalogue/customers_management_screen.h"

#include "app/config/app_texts.h"
#include "app/data/signed_in_session.h"
#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/customer_tile.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/edit_customer_screen.h"
#include "app/presentation/screens/catalogue/my_customer_detail.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are indexes into m_body, so they must stay in step with the insertWidget calls in the
// constructor.
enum Page { loadingPage, errorPage, listPage, emptyPage };

// The type is tested first because QVariant converts other values as well: a non-empty string such
// as "done" would count as true. A page closed without a result gives an invalid QVariant, hence
// false.
bool saved(const QVariant& result)
{
    return result.typeId() == QMetaType::Bool && result.toBool();
}

QWidget* searchBox(QLineEdit* input)
{
    auto* box = new QFrame;
    // The style sheet below selects by this name, which keeps the border and the rounded
    // background off the label and the input inside the frame.
    box->setObjectName(QStringLiteral("customersSearchBox"));
    box->setStyleSheet(QStringLiteral("#customersSearchBox { background: palette(base); border-radius: 20px;"
                                      " border: 1px solid rgba(128, 128, 128, 60); }"));
    auto* icon = new QLabel;
    icon->setPixmap(paintedIcon(PaintedIcon::search, QColor(Qt::gray), 20).pixmap(20, 20));
    input->setFrame(false);
    input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 15px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 6, 16, 6);
    row->addWidget(icon);
    row->addWidget(input, 1);
    box->setFixedHeight(48);
    return box;
}

QWidget* emptyState(QLabel* text)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("customersEmpty"));
    auto* icon = new QLabel;
    icon->setPixmap(iconFromPainter(72, [](QPainter& p, const QRectF& box) {
                        ManagementTile::paintSymbol(p, ManagementIcon::people, box, QColor(150, 150, 150));
                    }).pixmap(72, 72));
    text->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

CustomersManagementScreen::CustomersManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_search(new QLineEdit)
    , m_notice(new StaleNotice(QStringLiteral("customersNotice")))
    , m_error(new CustomErrorWidget(owners.connectivity, [this] { requestCustomers(); }))
    , m_body(new QStackedWidget)
    , m_list(tileListView(QStringLiteral("customersList")))
    , m_model(new CustomerListModel(this))
    , m_delegate(new CustomerTileDelegate([] { return can(QStringLiteral("MOB.Customer.Edit")); }, this))
    , m_emptyText(styledLabel(QStringLiteral("customersEmptyText"), 15, QFont::Medium, QColor(Qt::gray)))
{
    setObjectName(QStringLiteral("customersManagementScreen"));
    m_bloc = owners.merchantBloc.get();

    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("customersRefresh"));
    refresh->setIcon(paintedIcon(PaintedIcon::refresh, appColor, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, &CustomersManagementScreen::requestCustomers);

    m_search->setObjectName(QStringLiteral("customersSearch"));
    m_search->setPlaceholderText(Texts::search());
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Lower-cased once here because matches() expects a query already in that form. It is not
        // trimmed, so a typed blank takes part in the search.
        m_query = text.toLower();
        showCustomers();
    });

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The pencils follow the session's rights as they are read again.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, m_list->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_delegate, &CustomerTileDelegate::opened, this, [this](const CustomerModel& customer) { unawaited(_openCustomer(customer)); });
    connect(m_delegate, &CustomerTileDelegate::editPressed, this, [this](const CustomerModel& customer) { unawaited(_editCustomer(customer)); });
    new PullToRefresh({m_list}, [this] { requestCustomers(); }, this);

    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(loader(), 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(errorPage, m_error);
    m_body->insertWidget(listPage, m_list);
    m_body->insertWidget(emptyPage, emptyState(m_emptyText));

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("customersTitle"), 18, QFont::Bold, std::nullopt,
                            Texts::customer());
    bar.actions = {refresh};
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 12, 16, 8);
    searchRow->addWidget(searchBox(m_search));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addLayout(searchRow);
    column->addWidget(m_notice);
    column->addWidget(m_body, 1);

    m_request = new OwnRequest(this);
    connect(&m_state, &KeptListState::changed, this, &CustomersManagementScreen::showCustomers);
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &CustomersManagementScreen::onState);
    // Draws the state before any read, then asks for the customers. The bloc is connected above
    // first, so that the states this first request causes reach onState.
    showCustomers();
    requestCustomers();
}

bool CustomersManagementScreen::matches(const CustomerModel& customer, const QString& query)
{
    // The query "ana du" finds first name "Ana" with name "Dupont", since both are searched as
    // "ana dupont"; "dupont ana" does not. An empty query is contained in every text and keeps all
    // customers.
    return (customer.firstname + QLatin1Char(' ') + customer.name).toLower().contains(query) || customer.tel1.contains(query);
}

const std::vector<CustomerModel>& CustomersManagementScreen::shown() const
{
    return m_model->records();
}

QString CustomersManagementScreen::emptyText() const
{
    return m_emptyText->text();
}

void CustomersManagementScreen::requestCustomers()
{
    if (!m_bloc)
        return;
    // Requests asked for during a run are merged into one flag: three presses of the refresh
    // button meanwhile lead to a single further request.
    if (m_request->isRunning()) {
        m_again = true;
        return;
    }
    m_again = false;
    // The callback may run after the screen is gone; the QPointer is null by then, and the
    // callback returns without touching a member.
    QPointer<CustomersManagementScreen> self(this);
    m_request->start(m_bloc, GetCustomersEvent(), [self](const MerchantStatePtr& last) {
        if (!self)
            return;
        // A request whose handler failed before any answer ends on its loading state.
        if (stateAs<GetCustomersLoadingState>(last))
            self->m_state.readFailed(ReadFailure::refused);
        // This counts on m_request no longer running when the callback is called; otherwise the
        // call would only set m_again once more and send nothing.
        if (self->m_again)
            self->requestCustomers();
    });
}

void CustomersManagementScreen::onState(const MerchantStatePtr& state)
{
    // States of other requests match none of the branches and are ignored. A failure leaves
    // m_customers untouched, which is what lets the earlier list stay on screen.
    if (stateAs<GetCustomersLoadingState>(state)) {
        m_state.readStarted();
    } else if (const auto* failed = stateAs<GetCustomersErrorState>(state)) {
        m_state.readFailed(failed->data);
    } else if (const auto* success = stateAs<GetCustomersSuccessState>(state)) {
        // Stored before readGave(), because showCustomers, connected to m_state's change signal,
        // filters m_customers and would otherwise draw the previous list.
        m_customers = success->data;
        m_state.readGave();
    }
}

void CustomersManagementScreen::showCustomers()
{
    std::vector<CustomerModel> kept;
    for (const CustomerModel& customer : m_customers)
        if (matches(customer, m_query))
            kept.push_back(customer);
    // Taken before the move below, after which the content of kept can no longer be relied on.
    const bool none = kept.empty();
    m_model->setRecords(std::move(kept));
    // Called before the empty text is chosen, as it is handed the notice whose isStale() is read
    // next. With a query typed, an empty result is put down to the search, even when the last read
    // failed.
    const int page = keptListPage(m_state, m_notice, m_error, loadingPage, errorPage, none ? emptyPage : listPage);
    m_emptyText->setText(!m_query.isEmpty() ? Texts::noDisplayValue()
                         : m_notice->isStale()
                             ? Texts::theCustomersCouldNotBeRead()
                             : Texts::noCustomerYet());
    m_body->setCurrentIndex(page);
}

// Taken by value so that the coroutine has its own copy, independent of the signal's argument,
// which it can move into the page.
QCoro::Task<> CustomersManagementScreen::_openCustomer(CustomerModel customer)
{
    co_await reloadAfter(new MyCustomerDetail(std::move(customer)));
}

QCoro::Task<> CustomersManagementScreen::_editCustomer(CustomerModel customer)
{
    co_await reloadAfter(new EditCustomerScreen(std::move(customer)));
}

QCoro::Task<> CustomersManagementScreen::reloadAfter(QWidget* page)
{
    QPointer<CustomersManagementScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        // Without a navigator nobody takes over the page, so it is deleted here, and no reload
        // follows.
        delete page;
        co_return;
    }
    const QVariant result = co_await navigator->push(page);
    // The screen may have been destroyed while the other page was open, so self is tested before
    // any member is used.
    if (self && saved(result))
        requestCustomers();
}
