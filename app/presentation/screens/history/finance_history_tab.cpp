/*
 * Shows the finances of a period, narrowed by type, with their count, total and balance. A period
 * chip, a type chip, a picked day and a pull on the list all lead to _loadData(), which reads the
 * list, narrows it, shows it, then asks for the period's balance. present() draws the widgets from
 * the members, so code that changes those calls it afterwards. Loads may overlap: each takes a
 * number from m_generation and gives up after a wait if a later one has begun. The coroutines also
 * check that the tab still exists before they touch it again.
 */
#include "app/presentation/screens/history/finance_history_tab.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/report_requests.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/history/finance_list_model.h"
#include "app/presentation/screens/history/finance_row_delegate.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/num_format.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Writes the days sent with the balance request, and the key that tells which period the known
// balance belongs to.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
// The order of the type chips. retranslate() and present() pair chip i with kTypes[i], so the
// chips must be made by walking this same array.
constexpr FinanceType kTypes[] = {FinanceType::all, FinanceType::recettes, FinanceType::depenses};

// Used in the chips' object names, which therefore stay the same whatever the language;
// typeLabel() gives the text shown.
const char* typeName(FinanceType type)
{
    switch (type) {
    case FinanceType::all: return "all";
    case FinanceType::recettes: return "recettes";
    case FinanceType::depenses: return "depenses";
    }
    return "all";
}

QString typeLabel(FinanceType type)
{
    switch (type) {
    case FinanceType::all: return Texts::all();
    case FinanceType::recettes: return Texts::revenues();
    case FinanceType::depenses: return Texts::expenses();
    }
    return {};
}

// A row of chips that scrolls sideways when the tab is narrow.
QScrollArea* chipRow(const std::vector<QPushButton*>& chips, const QString& objectName)
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QPushButton* chip : chips)
        row->addWidget(chip);
    // Keeps the chips at the left and at their own width when the tab is wider than the row.
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both fills are turned off after setWidget(), which turns on the strip's own; done earlier,
    // the strip would be painted over the tab's background again.
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // The height is fixed from that of the chips, with 14 more as room for the sideways scroll
    // bar: a strip 36 high gives a row of 50.
    scroll->setFixedHeight(strip->sizeHint().height() + 14);
    return scroll;
}

} // namespace

// The order counts: the dates are set and build() has made the widgets before retranslate(), which
// ends in present() and uses both. The list's reader is passed as a function, so that it can be
// run again at each reload.
FinanceHistoryTab::FinanceHistoryTab(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_sessions(owners.cashRegisterSession)
    , m_connectivity(owners.connectivity)
    , m_read([] { return ReportRequests::readFinances(); })
{
    setObjectName(QStringLiteral("financeHistoryTab"));
    const QDateTime now = currentLocalDateTime();
    _startDate = startOfDay(now);
    _endDate = now;
    build();
    retranslate();
    // The notice follows the list's own reads as they end: it names the cause of the last one only.
    connect(&m_read, &KeptListState::changed, this, &FinanceHistoryTab::present);
    unawaited(_applyPeriod(_period));
    // Without a session provider the tab still shows its finances; just this load is left out.
    if (CashRegisterSessionProvider* sessions = m_sessions.get())
        unawaited(sessions->loadSession());
}

// Makes the widgets once and wires them. Chip texts are left to retranslate(), and what depends on
// the data or the chosen period to present().
void FinanceHistoryTab::build()
{
    for (FinancePeriod period : kHistoryPeriods) {
        QPushButton* chip = historyChip(QStringLiteral("financeChip_") + QLatin1String(periodName(period)));
        connect(chip, &QPushButton::clicked, this, [this, period] { unawaited(_applyPeriod(period)); });
        m_periodChips.push_back(chip);
    }
    for (FinanceType type : kTypes) {
        QPushButton* chip = historyChip(QStringLiteral("financeType_") + QLatin1String(typeName(type)));
        connect(chip, &QPushButton::clicked, this, [this, type] {
            // The dates stay as they are. The load reads the list again instead of narrowing the
            // rows shown, since those may already lack the type now asked for.
            _typeFilter = type;
            unawaited(_loadData());
        });
        m_typeChips.push_back(chip);
    }

    m_period = styledLabel(QStringLiteral("financePeriod"), 13, QFont::Normal);
    m_period->setForegroundRole(QPalette::PlaceholderText);
    const HistoryDateFields dateFields = historyDateFields(QStringLiteral("finance"));
    m_customDates = dateFields.row;
    m_startDate = dateFields.start;
    m_endDate = dateFields.end;
    connect(m_startDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(true)); });
    connect(m_endDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(false)); });

    m_summaryCard = new QWidget;
    m_summaryCard->setObjectName(QStringLiteral("financeSummary"));
    m_summaryCard->setAttribute(Qt::WA_StyledBackground);
    m_summaryCard->setStyleSheet(QStringLiteral("#financeSummary { border: 1px solid rgba(127,127,127,70); border-radius: 12px; }"));
    auto* card = new QHBoxLayout(m_summaryCard);
    card->setContentsMargins(16, 12, 16, 12);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    m_count = styledLabel(QStringLiteral("financeCount"), 15, QFont::Bold);
    m_balance = styledLabel(QStringLiteral("financeBalance"), 13, QFont::Normal);
    left->addWidget(m_count);
    left->addWidget(m_balance);
    m_total = styledLabel(QStringLiteral("financeTotal"), 16, QFont::Bold, appColor);
    card->addLayout(left, 1);
    card->addWidget(m_total);

    m_model = new FinanceListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("financeList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FinanceRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust); // rows follow the width of the tab
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // A scroll area gets its mouse events on the viewport, so the filter that spots the pull has
    // to sit there and not on the list.
    m_list->viewport()->installEventFilter(this);

    m_empty = styledLabel(QStringLiteral("financeEmpty"), 18, QFont::Bold);
    m_empty->setAlignment(Qt::AlignCenter);
    auto* loaderPage = new QWidget;
    auto* loaderBox = new QVBoxLayout(loaderPage);
    loaderBox->addWidget(loader(), 0, Qt::AlignCenter);
    // Sits above the list inside the list's page, so it is seen only while that page is the
    // current one.
    m_refreshMark = loader(appColor, 24);
    m_refreshMark->setObjectName(QStringLiteral("financeRefreshMark"));
    auto* listPage = new QWidget;
    auto* listBox = new QVBoxLayout(listPage);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->addWidget(m_refreshMark, 0, Qt::AlignHCenter);
    listBox->addWidget(m_list, 1);
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("financeBody"));
    // The order of these four pages gives the indexes present() uses: 0 loader, 1 list, 2 empty
    // text, 3 error.
    m_body->addWidget(loaderPage);
    m_body->addWidget(listPage);
    m_body->addWidget(m_empty);
    m_error = new CustomErrorWidget(m_connectivity, [this] { unawaited(_loadData()); });
    m_body->addWidget(m_error);
    m_notice = new StaleNotice(QStringLiteral("financeNotice"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    column->addWidget(chipRow(m_periodChips, QStringLiteral("financePeriodChips")));
    column->addWidget(m_period);
    column->addWidget(m_customDates);
    column->addWidget(chipRow(m_typeChips, QStringLiteral("financeTypeChips")));
    column->addWidget(m_summaryCard);
    column->addWidget(m_notice);
    column->addWidget(m_body, 1);
}

void FinanceHistoryTab::retranslate()
{
    for (size_t i = 0; i < m_periodChips.size(); ++i)
        m_periodChips[i]->setText(periodLabel(kHistoryPeriods[i]));
    for (size_t i = 0; i < m_typeChips.size(); ++i)
        m_typeChips[i]->setText(typeLabel(kTypes[i]));
    present();
}

void FinanceHistoryTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The rows have not changed; they are handed over again because retranslate() reaches the
        // chips and labels but not the list.
        m_model->setFinances(_finances);
    }
    QWidget::changeEvent(event);
}

void FinanceHistoryTab::present()
{
    for (size_t i = 0; i < m_periodChips.size(); ++i)
        m_periodChips[i]->setChecked(kHistoryPeriods[i] == _period);
    for (size_t i = 0; i < m_typeChips.size(); ++i)
        m_typeChips[i]->setChecked(kTypes[i] == _typeFilter);
    const bool custom = _period == FinancePeriod::custom;
    // Either the two date buttons or the period's text is visible. The texts of both are set below
    // all the same, so the dates are right whichever is shown next.
    m_customDates->setVisible(custom);
    m_period->setVisible(!custom);
    m_period->setText(historyShortDate(_startDate) + QStringLiteral(" - ") + historyShortDate(_endDate));
    m_startDate->setText(Texts::startDate() + QStringLiteral(": ")
                         + historyShortDate(_startDate));
    m_endDate->setText(Texts::endDate() + QStringLiteral(": ") + historyShortDate(_endDate));

    m_count->setText(Texts::transactionsCount().arg(_finances.size()));
    // The balance has four cases: hidden while nothing is known and no read has failed, the amount
    // alone, the amount marked as not refreshed when the last read failed, and a text saying it
    // was not read when there is no amount to keep.
    m_balance->setVisible(_summary.has_value() || m_summaryFailed);
    if (_summary)
        m_balance->setText(Texts::balance() + NumFormat::money(_summary->balance.toDouble())
                           + (m_summaryFailed ? Texts::notRefreshed2() : QString()));
    else if (m_summaryFailed)
        m_balance->setText(Texts::balance() + Texts::notRead());
    // Raised to the next franc away from zero, as a sum of revenues is: a net expense of 299.6
    // shows as -300.
    const double net = netTotal(_finances);
    m_total->setText(Texts::total2() + NumFormat::money(net < 0 ? -roundedUpAmount(-net) : roundedUpAmount(net)));
    m_refreshMark->setVisible(m_refreshing);
    // The loading and error cases return early, so an empty _finances is not announced as an empty
    // period before a read has settled it. The card is hidden with them, as its count and total
    // would describe no list on screen.
    switch (keptListView(m_read, m_notice, m_error)) {
    case KeptListView::loading:
        m_summaryCard->setVisible(false);
        m_body->setCurrentIndex(0);
        return;
    case KeptListView::error:
        m_summaryCard->setVisible(false);
        m_body->setCurrentIndex(3);
        return;
    case KeptListView::list:
        break;
    }
    // An empty period is told as one only when the operations were read.
    m_empty->setText(m_notice->isStale() ? Texts::theOperationsCouldNotBeRead()
                                         : Texts::noOperationsFound());
    m_summaryCard->setVisible(!_finances.empty());
    m_body->setCurrentIndex(_finances.empty() ? 2 : 1);
}

// Income is added and the rest subtracted, without rounding, so present() rounds once on the sum:
// 500 of income less expenses of 200 and 599.6 gives -299.6. No rows give 0. Being made from the
// narrowed rows, the total follows the type chosen, while the balance is asked for by days alone.
double FinanceHistoryTab::netTotal(const std::vector<BeneficiaryFinanceModel>& finances)
{
    double net = 0;
    for (const BeneficiaryFinanceModel& finance : finances)
        net += finance.isIncome() ? finance.amount.toDouble() : -finance.amount.toDouble();
    return net;
}

// Keeps the order received and counts both end days in: from the 3rd to the 5th, a row of the 5th
// at 23:50 local time stays and one of the 6th at 00:10 goes. The type all matches neither refusal
// below, so it lets income and expenses through.
std::vector<BeneficiaryFinanceModel> FinanceHistoryTab::narrowed(const std::vector<BeneficiaryFinanceModel>& received,
                                                                 const QDate& start, const QDate& end, FinanceType type)
{
    std::vector<BeneficiaryFinanceModel> rows;
    for (const BeneficiaryFinanceModel& finance : received) {
        if ((type == FinanceType::recettes && !finance.isIncome()) || (type == FinanceType::depenses && finance.isIncome()))
            continue;
        const std::optional<QDateTime> moment = rec::parseIsoDate(finance.date);
        // A row whose date cannot be read has no day to compare, so it is kept whatever the
        // period.
        if (moment && moment->isValid()) {
            // Days are compared in local time: 23:30 UTC on the 4th belongs to the 5th on a device
            // one hour ahead of UTC.
            const QDate day = (moment->timeSpec() == Qt::LocalTime ? *moment : moment->toLocalTime()).date();
            if (day < start || day > end)
                continue;
        }
        rows.push_back(finance);
    }
    return rows;
}

QCoro::Task<> FinanceHistoryTab::_applyPeriod(FinancePeriod period)
{
    _period = period;
    // The clock is read at each call, so a chip pressed after midnight is worked out from the new
    // day. The dates must be stored before _loadData(), which takes them from the members.
    const PeriodDates dates = periodDates(period, currentLocalDateTime(), {_startDate, _endDate});
    _startDate = dates.start;
    _endDate = dates.end;
    co_await _loadData();
}

QCoro::Task<> FinanceHistoryTab::_loadData()
{
    // The tab may be destroyed during a wait, which sets this pointer to null. current() tests it
    // first, so that m_generation is not read from a destroyed tab.
    QPointer<FinanceHistoryTab> self(this);
    // If a chip is pressed while load 4 waits, load 5 begins; load 4 then finds 4 != 5 and leaves
    // the rows, the balance and the loading state to load 5.
    const quint64 generation = ++m_generation;
    const auto current = [&] { return self && generation == m_generation; };
    _isLoading = true;
    present();
    // Taken before the first wait, so the rows and the balance of one load answer the same choice.
    const QDate start = _startDate.date();
    const QDate end = _endDate.date();
    const FinanceType type = _typeFilter;
    // This read takes no dates, which is why the period and the type are applied to its items
    // afterwards.
    co_await m_read.reloaded();
    if (!current())
        co_return;
    // What was read last, kept when this read failed (the notice says why, of this read), for the
    // period asked: shown at once, the period's balance following.
    _finances = narrowed(m_read.items(), start, end, type);
    m_model->setFinances(_finances);
    present();
    const QString startDay = start.toString(kDayFormat);
    const QString endDay = end.toString(kDayFormat);
    const std::optional<BeneficiaryFinanceSummary> summary = co_await ReportRequests::getFinanceSummary(startDay, endDay);
    if (!current())
        co_return;
    // A balance that could not be read keeps the one known for the same period, and says so; one
    // of another period is not this period's.
    const QString summaryPeriod = startDay + QLatin1Char('/') + endDay;
    // With March's balance known, a failed read for March keeps it, and present() marks it as not
    // refreshed. A failed read for April replaces it with nothing, and present() says it was not
    // read.
    if (summary || summaryPeriod != m_summaryPeriod)
        _summary = summary;
    // Stored only after the comparison above, which needs the period of the previous answer.
    m_summaryPeriod = summaryPeriod;
    m_summaryFailed = !summary;
    _isLoading = false;
    present();
    // Comes last, once the rows and the balance are drawn. A load that was overtaken does not emit
    // it.
    emit loadFinished();
}

QCoro::Task<> FinanceHistoryTab::_pickDate(bool isStart)
{
    QPointer<FinanceHistoryTab> self(this);
    const QDate initial = (isStart ? _startDate : _endDate).date();
    const QDate first(2020, 1, 1);
    const QDate last = currentLocalDateTime().date();
    const std::optional<QDate> picked = co_await SaleDatePicker::pick(this, initial, first, last);
    // No day picked changes nothing and starts no load. A picked one is stored at midnight, which
    // still covers the whole end day because _loadData() uses only the date part.
    if (!self || !picked)
        co_return;
    (isStart ? _startDate : _endDate) = QDateTime(*picked, QTime(0, 0));
    co_await _loadData();
}

QCoro::Task<> FinanceHistoryTab::refresh()
{
    // A pull made while a refresh runs is ignored. The flag is set before the first wait, so a
    // second call finds it raised.
    if (m_refreshing)
        co_return;
    QPointer<FinanceHistoryTab> self(this);
    m_refreshing = true;
    present();
    co_await _loadData();
    // _loadData() also returns normally when the tab was destroyed during its waits, so the tab is
    // checked again here, and once more after the session's load.
    if (!self)
        co_return;
    if (CashRegisterSessionProvider* sessions = m_sessions.get())
        co_await sessions->loadSession();
    if (!self)
        co_return;
    m_refreshing = false;
    present();
}

// Turns a downward drag from the top of the list into a refresh. A press at y 40 is remembered,
// and the refresh starts once the pointer reaches 40 + kPullDistance with the button still down.
bool FinanceHistoryTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press while the list is scrolled down clears the start, so that dragging there
            // does not refresh.
            m_pullStart = m_list->verticalScrollBar()->value() == 0
                            ? std::optional<int>(static_cast<QMouseEvent*>(event)->position().toPoint().y())
                            : std::nullopt;
        } else if (event->type() == QEvent::MouseMove && m_pullStart) {
            if (static_cast<QMouseEvent*>(event)->position().toPoint().y() - *m_pullStart >= kPullDistance) {
                // Cleared before the refresh, so one drag asks once; otherwise each further move
                // past the distance would ask again.
                m_pullStart.reset();
                unawaited(refresh());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pullStart.reset();
        }
    }
    // The events are only watched here: they go on to the list, which still handles them.
    return QWidget::eventFilter(watched, event);
}
