/*
 * Shows the tickets of one sale and prints them singly or together. A load sends an event to the
 * bloc, and the answer comes back through onState, which fills both the list model and the vector
 * that printing everything reads. The first load, the page's own callback and the pull gesture all
 * go through _getSaleDetails. Dialogs, the printer connection and printing run as detached tasks,
 * so those that may finish after the screen has closed hold guarded pointers or their own copies.
 */
#include "app/presentation/screens/ticketing/ticketing_sale_details_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/bought_ticket_tile.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/elided_label.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/screens/ticketing/ticketing_widgets.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/event_dates.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTimer>

TicketingSaleDetailsScreen::TicketingSaleDetailsScreen(const AppOwners& owners, TicketOrderHistoryModel sale, QWidget* parent)
    : QWidget(parent), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("ticketingSaleDetailsScreen"));
    m_bloc = owners.merchantBloc.get();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new ElidedLabel;
    m_title->setObjectName(QStringLiteral("ticketSaleDetailsTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setMinimumWidth(40);
    column->addWidget(customAppBar(this, {.title = m_title}));

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(10, 10, 10, 10);
    contentColumn->setSpacing(0);
    m_list = tileListView(QStringLiteral("saleTicketsList"));
    m_model = new BoughtTicketListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new BoughtTicketDelegate(m_list, true));
    auto open = [this](const QModelIndex& index) {
        const TicketOrderDetailItemModel* ticket = BoughtTicketListModel::recordAt(index);
        if (!ticket)
            return;
        // The print callback may run after the screen is gone, hence the guarded pointer. It also
        // keeps its own copy of the ticket, because a reload in the meantime replaces the model's
        // records and the pointer from recordAt could then dangle.
        QPointer<TicketingSaleDetailsScreen> self(this);
        unawaited(showBoughtTicketQrDialog(this, *ticket, [self, one = *ticket] {
            if (self)
                unawaited(self->_printTicketAutoDetect({one}, TicketPrinter::Layout::single));
        }));
    };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);
    contentColumn->addWidget(m_list, 1);
    contentColumn->addSpacing(20);
    auto* printChild = new QWidget;
    auto* printRow = new QHBoxLayout(printChild);
    printRow->setContentsMargins(0, 0, 0, 0);
    auto* printIcon = new QLabel;
    printIcon->setPixmap(accountIcon(AccountIcon::print, Qt::white, 20).pixmap(20, 20));
    m_printAllLabel = new QLabel;
    m_printAllLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    printRow->addStretch(1);
    printRow->addWidget(printIcon);
    printRow->addWidget(m_printAllLabel);
    printRow->addStretch(1);
    // Reads m_tickets when pressed, not when built, so it prints the last list received. The list
    // is passed by value, so a reload during printing does not change what is printed.
    auto* printAll = new CustomButton({.onPressed = [this] { unawaited(_printTicketAutoDetect(m_tickets, TicketPrinter::Layout::all)); },
                                       .child = printChild});
    printAll->setObjectName(QStringLiteral("printAllTicketsButton"));
    contentColumn->addWidget(printAll);
    m_page = new TicketRequestPage(QStringLiteral("saleTicketsPage"), content, owners.connectivity, [this] { _getSaleDetails(); });
    column->addWidget(m_page, 1);
    new PullToRefresh({m_list}, [this] { _getSaleDetails(); }, this);

    // Connected before the first request below, so that its states cannot be missed. Without a
    // bloc the screen still builds, but loads nothing.
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &TicketingSaleDetailsScreen::onState);
    QPointer<TicketingSaleDetailsScreen> self(this);
    // A zero timer fires only once control is back in the event loop, so connecting to the printer
    // does not hold up construction.
    QTimer::singleShot(0, this, [self] {
        if (self)
            unawaited(self->_initBluetooth());
    });
    // Has to come after the title and print labels are created, as it writes to both.
    retranslate();
    _getSaleDetails();
}

TicketingSaleDetailsScreen::~TicketingSaleDetailsScreen() = default;

QString TicketingSaleDetailsScreen::titleText(const TicketOrderHistoryModel& sale, const QDate& today, const QString& language)
{
    // Any code other than "fr" gives the English wording, while the time text still receives the
    // code unchanged.
    const TextLanguage textLanguage = language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english;
    return Texts::ticketsOf(textLanguage).arg(ticketSaleTimeText(sale.date, today, QStringLiteral("yMd"), language));
}

void TicketingSaleDetailsScreen::_getSaleDetails()
{
    if (m_bloc)
        m_bloc->add(GetTicketsSaleDetailsEvent(m_sale.eventTicketSaleId));
}

void TicketingSaleDetailsScreen::onState(const MerchantStatePtr& state)
{
    // A null result means this state brings no ticket list to show; the tickets already held then
    // stay as they are and can still be printed.
    if (const auto* details = showRequestState<GetTicketsSaleDetailsKind>(m_page, state)) {
        // Kept beside the model because printing all the tickets and tickets() read this vector.
        // It is set before the model, so both hold the same list once the content page is shown.
        m_tickets = *details->salesEventTickets;
        m_model->setRecords(m_tickets);
        m_page->setShown(TicketRequestPage::content);
    }
}

QCoro::Task<> TicketingSaleDetailsScreen::_initBluetooth()
{
    // Held in a member so the screen keeps its share of the connector after this coroutine has
    // ended.
    m_connector = platform::sharedBluetoothPrinterConnector();
    co_await connectSavedTicketPrinter(m_connector, QStringLiteral("[TICKET DETAILS]"));
}

QCoro::Task<> TicketingSaleDetailsScreen::_printTicketAutoDetect(std::vector<TicketOrderDetailItemModel> tickets, TicketPrinter::Layout layout)
{
    // The copy lives in the coroutine frame, so the printer stays valid during the wait even if
    // the screen is destroyed or setTicketPrinter replaces the member. Nothing after the wait may
    // use the screen without a check.
    const TicketPrinter printer = m_printer;
    co_await printer.print(std::move(tickets), layout, QPointer<QWidget>(this), false);
}

void TicketingSaleDetailsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event when a translator is installed or removed; texts set in code do not
    // follow by themselves and must be set again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void TicketingSaleDetailsScreen::retranslate()
{
    const QString language = AppLocalizations::of().languageCode();
    const QString title = titleText(m_sale, currentLocalDateTime().date(), language);
    m_title->setText(title);
    // The label may cut a long title short, so the tooltip carries it in full.
    m_title->setToolTip(title);
    m_printAllLabel->setText(Texts::printAll());
}
