/*
 * Shows one event and the ticket figures the shared MerchantBloc gives for it. The event's own
 * data is laid out from m_event, while the tickets come through _getTickets and onState, which
 * switches the stacked pages, fills the model and shows or hides the heading. A click on a ticket
 * opens its StatisticsTicketDetails page. The constructor connects to the bloc before it sends the
 * first request, so that the loading state is seen.
 */
#include "app/presentation/screens/ticketing/stats_event_details.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/picture_pager.h"
#include "app/presentation/components/request_state_pages.h"
#include "app/presentation/components/stats_ticket_tile.h"
#include "app/presentation/components/round_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/ticketing/statistics_ticket_details.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/utils/event_dates.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

// The values are page indexes in m_tickets: addRequestStatePages must put in the first three pages
// in this order, so that m_ticketList, added after them, is index 3.
enum TicketsPage { ticketsNothing, ticketsLoading, ticketsError, ticketsList };

// A symbol in the brand colour beside a line of text.
QHBoxLayout* iconRow(const QString& glyph, QLabel* text)
{
    // Neither the row nor the icon has a parent yet; they get one when the caller adds the row to
    // its layout.
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(glyph);
    icon->setFixedWidth(22);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 16px; }").arg(kBrand.name()));
    text->setWordWrap(true);
    row->addWidget(icon);
    row->addWidget(text, 1);
    return row;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

StatsEventDetails::StatsEventDetails(const AppOwners& owners, EventModel event, QWidget* parent) : QWidget(parent), m_event(std::move(event))
{
    setObjectName(QStringLiteral("statsEventDetails"));
    m_bloc = owners.merchantBloc.get();
    m_connectivity = owners.connectivity;
    m_pictures << m_event.image;
    m_pictures << m_event.imagesUrls;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pager = new PicturePager(m_pictures);
    m_pager->setObjectName(QStringLiteral("eventPictures"));
    column->addWidget(m_pager);
    // The layout is set on the pager itself, so the bar lies over the pictures; the stretch under
    // it keeps it at the top.
    auto* bar = new QVBoxLayout(m_pager);
    bar->setContentsMargins(12, 8, 12, 0);
    QToolButton* reload = roundIconButton(QStringLiteral("reloadStatisticsButton"), paintedIcon(PaintedIcon::refresh, kBrand, 20), Qt::white);
    connect(reload, &QToolButton::clicked, this, &StatsEventDetails::_getTickets);
    bar->addWidget(customAppBar(this, {.actions = {reload}, .isTransparent = true}));
    bar->addStretch(1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("statsEventPanel"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget;
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(15, 12, 15, 15);
    content->setSpacing(8);
    QLabel* name = styledLabel(QStringLiteral("statsEventName"), 25, QFont::Bold, {}, m_event.name);
    name->setWordWrap(true);
    content->addWidget(name);
    m_dates = styledLabel(QStringLiteral("statsEventDates"), 15, QFont::DemiBold);
    // datesText gives markup for postponed events, so the label must read its text as rich text.
    m_dates->setTextFormat(Qt::RichText);
    content->addLayout(iconRow(QStringLiteral("\u25A6"), m_dates));
    content->addLayout(iconRow(QStringLiteral("\u25F7"),
                               styledLabel(QStringLiteral("statsEventHour"), 15, QFont::Normal, {}, m_event.eventHour)));
    content->addLayout(iconRow(QStringLiteral("\u25C9"),
                               styledLabel(QStringLiteral("statsEventPlace"), 14, QFont::Normal, {}, m_event.lieu)));
    m_ticketsRule = new QFrame;
    m_ticketsRule->setFrameShape(QFrame::HLine);
    content->addWidget(m_ticketsRule);
    m_ticketsHeading = styledLabel(QStringLiteral("statsTicketsHeading"), 15, QFont::Bold, {}, Texts::tickets2());
    content->addWidget(m_ticketsHeading);

    auto* tickets = new QWidget;
    m_tickets = new QStackedLayout(tickets);
    addRequestStatePages(m_tickets, m_connectivity, [this] { _getTickets(); });
    m_ticketList = tileListView(QStringLiteral("statsTicketList"), false);
    m_ticketModel = new StatisticsTicketListModel(this);
    m_ticketList->setModel(m_ticketModel);
    m_ticketList->setItemDelegate(new StatsTicketDelegate(m_ticketList));
    connect(m_ticketList, &QListView::clicked, this, [this](const QModelIndex& index) {
        const StatisticsTicketModel* ticket = StatisticsTicketListModel::recordAt(index);
        // The ticket is copied into the new page, which therefore does not depend on the model's
        // records after a reload.
        if (Navigator* navigator = Navigator::of(this); ticket && navigator)
            unawaited(navigator->push(new StatisticsTicketDetails(*ticket)));
    });
    m_tickets->addWidget(m_ticketList);
    content->addWidget(tickets);
    content->addStretch(1);
    scroll->setWidget(panel);
    makeTransparent(scroll);
    column->addWidget(scroll, 1);

    // The rule and heading stay hidden until an answer brings at least one ticket.
    m_ticketsRule->hide();
    m_ticketsHeading->hide();
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &StatsEventDetails::onState);
    retranslate();
    _getTickets();
}

QString StatsEventDetails::datesText(const EventModel& event, const QString& language)
{
    // The text is escaped before the tags are put round it, so that a special character in a date
    // cannot be read as markup. A missing end date is passed as an empty text.
    const QString first = escaped(eventDatesText(event.dateStart, event.dateEnd.value_or(QString()), language));
    if (!event.isPostponed)
        return first;
    QString text = QStringLiteral("<s>") + first + QStringLiteral("</s>");
    // A postponed event without a new start keeps only its struck-through dates; a new end without
    // a start is not shown.
    if (event.postponedDateStart)
        text += QStringLiteral("<br>")
                + escaped(eventDatesText(*event.postponedDateStart, event.postponedDateEnd.value_or(QString()), language));
    return text;
}

void StatsEventDetails::_getTickets()
{
    if (m_bloc)
        m_bloc->add(GetStatisticsTicketsByEventEvent(m_event.id));
}

void StatsEventDetails::onState(const MerchantStatePtr& state)
{
    // Loading and error leave this false, so a reload also takes the heading away until the
    // tickets are back.
    bool shown = false;
    if (stateAs<GetStatisticsTicketsByEventLoadingState>(state)) {
        m_tickets->setCurrentIndex(ticketsLoading);
    } else if (stateAs<GetStatisticsTicketsByEventErrorState>(state)) {
        m_tickets->setCurrentIndex(ticketsError);
    } else if (const auto* success = stateAs<GetStatisticsTicketsByEventSuccessState>(state)) {
        m_ticketModel->setRecords(success->data);
        const int rows = int(success->data.size());
        // The list gets the full height of its rows, so that the panel around it scrolls and not
        // the list itself: three tickets take three times kHeight + kSpacing, and none gives
        // height 0.
        m_ticketList->setFixedHeight(rows * (StatsTicketTile::kHeight + StatsTicketTile::kSpacing));
        m_tickets->setCurrentIndex(ticketsList);
        shown = rows > 0;
    } else {
        // States of other requests on the shared bloc must leave here, as the lines below would
        // otherwise hide the heading over a list still shown.
        return;
    }
    m_ticketsRule->setVisible(shown);
    m_ticketsHeading->setVisible(shown);
}

void StatsEventDetails::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pictures take a third of the page, rounded down: a page 800 high gives them 266.
    m_pager->setFixedHeight(height() / 3);
}

void StatsEventDetails::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void StatsEventDetails::retranslate()
{
    // This is also the first filling of the dates label, as the constructor calls retranslate
    // before it asks for the tickets.
    m_dates->setText(datesText(m_event, AppLocalizations::of().languageCode()));
    m_ticketList->viewport()->update();
}
