/*
 * Lists the sales of a chosen period, or those a reference search finds, with totals and the sales
 * queued offline merged in. Chips and date fields lead to _fetchSalesReport, which builds the rows
 * off the UI thread and passes them to showSales; keepTheDay then completes today's list from the
 * local copy, and showUnread takes over when the read fails. A period read and a search both raise
 * m_generation, and a step resuming with an older number drops its result. The members hold the
 * state and present() draws it, so they are set before it is called.
 */
#include "app/presentation/screens/history/all_sales.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/offline_pending_sales.h"
#include "app/presentation/screens/history/offline_sale_retry.h"
#include "app/presentation/screens/history/history_period.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/sale_row_delegate.h"
#include "app/presentation/screens/sale_details/sale_details_route.h"
#include "app/data/today_sales_cache_store.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/app_log.h"
#include "app/utils/locale_format.h"
#include "app/utils/now_source.h"
#include "app/utils/pool_job.h"
#include "app/utils/unawaited.h"
#include "app/utils/work_pool.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const QColor kValidatedGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kCancelledRed = QColor::fromRgba(0xFFD32F2F);
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QString allSalesOfflineMessage()
{
    return Texts::offlineModeShowingTodaySSales();
}

// The backend answered, but not with the report: the device is not offline.
QString allSalesServerErrorMessage()
{
    return Texts::theServerAnsweredWithAnError2();
}

QString todayCacheShown()
{
    return Texts::todaySSalesFromTheLocal();
}

QString lastListShown()
{
    return Texts::showingTheLastListRead();
}

StaleNotice::Cause causeOf(ReadFailure failure)
{
    // Only noReply counts as a lost connection. Any other failure becomes serverError, including
    // the refused that _fetchSalesReport sets itself when a reply arrived but could not be listed.
    return failure == ReadFailure::noReply ? StaleNotice::Cause::noReply : StaleNotice::Cause::serverError;
}

// One line of the summary: the label on the left, the amount on the right, in the colour.
QWidget* summaryLine(QLabel*& label, QLabel*& amount, const QString& name, const QColor& color)
{
    // Both labels are handed back through the reference parameters, so the caller's members point
    // at widgets made here. The line has no parent until the caller adds it to a layout, which
    // then takes it over.
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    label = styledLabel(name + QStringLiteral("Label"), 13, QFont::DemiBold, color);
    amount = styledLabel(name + QStringLiteral("Amount"), 13, QFont::Bold, color);
    row->addWidget(label, 1);
    row->addWidget(amount);
    return line;
}

QString refreshingText()
{
    return Texts::refreshing();
}

} // namespace

// The rows of a load, made off the UI thread (a period holds thousands of sales), and their
// totals; with the day's copy to write, where each of the day's sales (not the queued ones) is
// listed, in the order they came.
struct AllSales::Listed {
    SaleList rows;
    SaleSummary totals;
    std::vector<size_t> dayCopy;

    static Listed of(SaleRows rows)
    {
        Listed listed;
        // The totals are taken first, because the next line moves the rows away.
        listed.totals = summarizeSales(rows);
        listed.rows = makeSaleList(std::move(rows));
        return listed;
    }

    // The rows of the sales `read` gives, the queued rows merged in.
    static Listed ofRead(const SaleRows& read, const std::vector<SaleHistoryModel>& queued)
    {
        // Filled with one entry for each sale of `read`, in its order: the row where that sale
        // ended up after the merge. If the merge gives Q, A, B, C for the queued Q and the
        // report's A, B, C, the positions are 1, 2, 3.
        std::vector<size_t> positions;
        Listed listed = of(withOfflinePendingSales(read, queued, &positions));
        // Positions 1, SIZE_MAX, 2 become 1, 2. From here an index into dayCopy is no longer the
        // sale's index in the report, though the order is still the report's.
        std::erase(positions, SIZE_MAX); // a queued sale the report listed is listed as queued
        listed.dayCopy = std::move(positions);
        return listed;
    }

    // The same for sales read from their texts with `decode`, those `keep` refuses left out.
    static auto ofTexts(std::shared_ptr<const SaleTexts> texts, SaleRows::Decode decode,
                        std::function<bool(const SaleHistoryModel&)> keep, std::vector<SaleHistoryModel> queued)
    {
        // Nothing is decoded here: the callable is given to inBackgroundShared, and the work
        // happens when it runs. It holds its own share of the texts and its own copy of the queued
        // sales, so it does not depend on the caller's variables.
        return [texts = std::move(texts), decode, keep, queued] { return ofRead(SaleRows::ofTexts(*texts, decode, keep), queued); };
    }

    // The same for the sales `packing` was given, once it has read them all.
    static auto ofPacking(std::shared_ptr<SaleRows::Packing> packing, std::vector<SaleHistoryModel> queued)
    {
        // finish() runs with the callable, not here, so this may only be handed over once the
        // report has been read to its end.
        return [packing = std::move(packing), queued] { return ofRead(packing->finish(), queued); };
    }
};

namespace {

// Gathers into `identities` the identities of the sales read, from the threads that read them; none
// without identities.
std::function<void(const SaleHistoryModel&)> gatheringInto(std::shared_ptr<SaleIdentities> identities)
{
    if (!identities)
        return {};
    // The lock lives on the heap because std::function copies what it holds and a mutex cannot be
    // copied. Every copy of the callback thus takes the same lock.
    auto gathering = std::make_shared<std::mutex>();
    return [identities, gathering](const SaleHistoryModel& sale) {
        // The sale's identities are worked out in a local set before the lock is taken, so the
        // reading threads wait for each other only during the union.
        SaleIdentities ofSale;
        addIdentities(ofSale, sale);
        const std::lock_guard<std::mutex> lock(*gathering);
        identities->unite(ofSale);
    };
}

} // namespace

// The dates and _isLoading are set before build(), because build() ends with present(), which
// draws them: the page opens on the spinner with today as its period. The first load starts last,
// once there are widgets for it to update.
AllSales::AllSales(const AppOwners& owners, QWidget* parent) : QWidget(parent), m_owners(owners)
{
    setObjectName(QStringLiteral("allSales"));
    const QDateTime today = startOfDay(currentLocalDateTime());
    _dateDebut = today;
    _dateFin = today;
    _isLoading = true; // the first load starts below
    build();
    retranslate();
    if (PosOfflineCashSaleCubit* holder = queue()) {
        // Taken before the connection is made, so that the first change followQueue sees is
        // compared with the size the queue had when the page opened.
        m_lastQueueSize = holder->state().size();
        connect(holder, &PosOfflineCashSaleCubit::stateChanged, this, [this] { unawaited(followQueue()); });
    }
    unawaited(_initData());
}

AllSales::~AllSales()
{
    _detailCache.clear();
    m_detailOrder.clear();
    _prefetchInFlight.clear();
}

PosOfflineCashSaleCubit* AllSales::queue() const
{
    // May be null, so the constructor and followQueue test it before use. The pointer is borrowed
    // from m_owners.
    return m_owners.offlineCashSales.get();
}

void AllSales::build()
{
    _searchController = new QLineEdit;
    _searchController->setObjectName(QStringLiteral("allSalesSearchField"));
    _searchController->setMinimumHeight(40);
    _searchController->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(127,127,127,110); border-radius: 10px;"
                                                    " padding: 0 12px; font-size: 14px; }"));
    m_clear = new QPushButton;
    m_clear->setIcon(iconFromPainter(18, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(127, 127, 127), 1.8, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = box.adjusted(4, 4, -4, -4);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }));
    m_clear->setObjectName(QStringLiteral("allSalesSearchClear"));
    m_clear->setFlat(true);
    m_clear->setFixedSize(40, 40);
    m_clear->setCursor(Qt::PointingHandCursor);
    auto* search = new QPushButton;
    search->setIcon(iconFromPainter(20, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColor, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF lens(box.left() + 3, box.top() + 3, box.width() * 0.55, box.height() * 0.55);
        painter.drawEllipse(lens);
        painter.drawLine(lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36), box.bottomRight() - QPointF(3, 3));
    }));
    search->setObjectName(QStringLiteral("allSalesSearchButton"));
    search->setFlat(true);
    search->setFixedSize(40, 40);
    search->setCursor(Qt::PointingHandCursor);
    connect(_searchController, &QLineEdit::returnPressed, this, [this] { unawaited(_searchByReference(_searchController->text())); });
    connect(search, &QPushButton::clicked, this, [this] { unawaited(_searchByReference(_searchController->text())); });
    // The field is emptied before the period is read again. reloadData and followQueue both look
    // at its text, and a reference left there would bring the search back at the next refresh.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        _searchController->clear();
        _searchController->clearFocus();
        unawaited(_applyFilter(_selectedFilter));
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(search);
    searchRow->addWidget(_searchController, 1);
    searchRow->addWidget(m_clear);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // m_chips follows the order of kHistoryPeriods, and retranslate() relies on this to give each
    // chip its label by index.
    for (SaleFilter filter : kHistoryPeriods) {
        QPushButton* chip = historyChip(QStringLiteral("allSalesChip_") + QLatin1String(periodName(filter)));
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            _searchController->clear();
            unawaited(_applyFilter(filter));
        });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);

    m_period = styledLabel(QStringLiteral("allSalesPeriod"), 13, QFont::Normal);
    const HistoryDateFields dateFields = historyDateFields(QStringLiteral("allSales"));
    m_customDates = dateFields.row;
    m_startDate = dateFields.start;
    m_endDate = dateFields.end;
    connect(m_startDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(true)); });
    connect(m_endDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(false)); });

    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("allSalesSummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    m_summary->setStyleSheet(QStringLiteral("#allSalesSummary { border: 1px solid rgba(127,127,127,70); border-radius: 12px; }"));
    auto* summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(16, 12, 16, 12);
    summary->setSpacing(6);
    auto* heading = new QHBoxLayout;
    m_count = styledLabel(QStringLiteral("allSalesCount"), 15, QFont::Bold);
    m_total = styledLabel(QStringLiteral("allSalesTotal"), 15, QFont::Bold, appColor);
    heading->addWidget(m_count, 1);
    heading->addWidget(m_total);
    summary->addLayout(heading);
    summary->addWidget(summaryLine(m_validatedLabel, m_validatedAmount, QStringLiteral("allSalesValidated"), kValidatedGreen));
    summary->addWidget(summaryLine(m_cancelledLabel, m_cancelledAmount, QStringLiteral("allSalesCancelled"), kCancelledRed));

    m_model = new SaleListModel(this);
    m_delegate = new SaleRowDelegate(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("allSalesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Lets the view measure one row and use its height for the rest, which matters with thousands
    // of sales. It holds only while the delegate gives every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_delegate, &SaleRowDelegate::openClicked, this, [this](const QModelIndex& index) { unawaited(openSale(index.row())); });
    connect(m_delegate, &SaleRowDelegate::retryClicked, this, [this](const QModelIndex& index) {
        // The retry may finish after the page is gone, so its callback holds a guarded pointer and
        // tests it rather than using `this`.
        QPointer<AllSales> self(this);
        unawaited(retryOfflineSale(this, m_owners, m_model->sale(index.row()).reference, [self] {
            if (self)
                self->reloadData();
        }));
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &AllSales::schedulePrefetch);

    m_empty = styledLabel(QStringLiteral("allSalesEmpty"), 15, QFont::Normal);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_notice = new StaleNotice(QStringLiteral("allSalesNotice"));
    m_refreshing = styledLabel(QStringLiteral("allSalesRefreshing"), 13, QFont::Normal);
    m_refreshing->hide();
    auto* loaderPage = new QWidget;
    auto* loaderBox = new QVBoxLayout(loaderPage);
    loaderBox->addWidget(loader(), 0, Qt::AlignCenter);
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("allSalesBody"));
    // The order of these three pages is what present() counts on: 0 is the spinner, 1 the list, 2
    // the empty text.
    m_body->addWidget(loaderPage);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    column->addLayout(searchRow);
    column->addLayout(chips);
    column->addWidget(m_period);
    column->addWidget(m_customDates);
    column->addWidget(m_summary);
    column->addWidget(m_notice);
    column->addWidget(m_refreshing);
    column->addWidget(m_body, 1);
    // All three pages are pulled, so the user can also ask for a new read from the spinner or from
    // an empty period.
    new PullToRefresh({m_list, loaderPage, m_empty}, [this] { reloadData(); }, this);
    present();
}

// Sets only the texts that do not depend on the sales or the period. Those that do are written by
// present(), which is why it is called at the end.
void AllSales::retranslate()
{
    _searchController->setPlaceholderText(Texts::searchByReference());
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setText(periodLabel(kHistoryPeriods[i]));
    present();
}

void AllSales::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        m_model->setSales(_sales); // the rows' texts anew
    }
    QWidget::changeEvent(event);
}

// Redraws everything around the rows from the members and changes none of them, so it can be
// called at any time once build() has made the widgets. It does not touch the model: new rows go
// through showSales first.
void AllSales::present()
{
    // The chip's index is compared with the value of the filter, so kHistoryPeriods must list the
    // periods in the order of the SaleFilter values. Otherwise the wrong chip is lit.
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(int(i) == int(_selectedFilter));
    const bool custom = _selectedFilter == SaleFilter::custom;
    m_customDates->setVisible(custom);
    m_period->setVisible(!custom);
    m_period->setText(historyShortDate(_dateDebut) + QStringLiteral(" - ") + historyShortDate(_dateFin));
    m_startDate->setText(Texts::startDate() + QStringLiteral(": ") + historyShortDate(_dateDebut));
    m_endDate->setText(Texts::endDate() + QStringLiteral(": ") + historyShortDate(_dateFin));

    const QString unit = Texts::sales();
    const SaleSummary& summary = m_totals;
    // This counts the rows shown, so the queued sales merged into the list are included.
    m_count->setText(QString::number(_sales->size()) + QLatin1Char(' ') + unit);
    m_total->setText(Texts::total2() + saleAmountText(summary.total));
    m_validatedLabel->setText(Texts::validated() + QStringLiteral(" · ")
                              + QString::number(summary.validatedCount) + QLatin1Char(' ') + unit);
    m_validatedAmount->setText(saleAmountText(summary.validated));
    m_cancelledLabel->setText(Texts::canceled() + QStringLiteral(" · ")
                              + QString::number(summary.cancelledCount) + QLatin1Char(' ') + unit);
    m_cancelledAmount->setText(saleAmountText(summary.cancelled));
    // An empty list says the period has no sales only when the backend said so.
    m_empty->setText(m_notice->isStale() ? Texts::theSalesCouldNotBeRead()
                                         : Texts::noSalesFound());
    // While the period is read again its rows stay: the spinner only stands for rows not known yet.
    const bool waiting = _isLoading && !showsThePeriod();
    m_refreshing->setText(refreshingText());
    m_refreshing->setVisible(_isLoading && !waiting);
    m_summary->setVisible(!waiting && !_sales->empty());
    // Refreshing a period with 12 rows shown gives waiting = false: page 1 stays, with the
    // refreshing line above it. Moving to another period gives waiting = true: page 0, with the
    // summary hidden. Once loading ends with no rows, page 2 shows.
    m_body->setCurrentIndex(waiting ? 0 : (_sales->empty() ? 2 : 1));
}

// Replaces the list, its totals and the model's rows together. prefetchVisibleRows uses one row
// number for both _sales and m_model, so they must hold the same list. The summary and the page
// shown change only with the present() that callers make afterwards.
void AllSales::showSales(SaleList sales, SaleSummary totals)
{
    _sales = std::move(sales);
    m_totals = totals;
    m_model->setSales(_sales);
    schedulePrefetch();
}

void AllSales::showSales(std::vector<SaleHistoryModel> sales)
{
    // Lists the sales at once on the calling thread. This suits the few sales of a search; a
    // period's rows are listed in the background instead.
    Listed listed = Listed::of(SaleRows(std::move(sales)));
    showSales(std::move(listed.rows), listed.totals);
}

QCoro::Task<> AllSales::showChanged(const std::function<SaleRows(const SaleRows&)>& change)
{
    QPointer<AllSales> self(this);
    // The generation is read here, not raised: a change to the rows does not cancel a read under
    // way, but a read or a search started meanwhile makes this change void, since it was worked
    // out from rows about to be replaced.
    const quint64 generation = m_generation;
    // The job gets its own hold on the list shown and its own copy of `change`, so neither a new
    // list in _sales nor the end of the caller's function can disturb it. The totals are counted
    // again with the rows.
    const QFuture<std::shared_ptr<Listed>> changed =
        inBackgroundShared([shown = _sales, change] { return Listed::of(change(*shown)); });
    const std::shared_ptr<Listed> listed = co_await changed;
    if (!self || generation != m_generation)
        co_return;
    showSales(listed->rows, listed->totals);
    present();
}

bool AllSales::showsThePeriod() const
{
    // The dates must be those of the rows on screen, and there must be rows. If days 1 to 7 are
    // shown and the start moves to day 3, this is false and the spinner returns. An empty period
    // is also false, so reading it again shows the spinner.
    return m_shownPeriod && *m_shownPeriod == std::pair(_dateDebut, _dateFin) && !_sales->empty();
}

void AllSales::showMessage(const QString& text, bool onRed)
{
    SnackBarOptions options;
    if (onRed) {
        options.bgColor = kCancelledRed;
        options.textColor = Qt::white;
    }
    snackBar(this, text, options);
}

// The text in the search field decides what is read again, whether or not it has been submitted.
// Blank text means the period.
void AllSales::reloadData()
{
    const QString text = _searchController->text().trimmed();
    if (!text.isEmpty())
        unawaited(_searchByReference(text));
    else
        unawaited(_fetchSalesReport());
}

QCoro::Task<> AllSales::reloadSnapshot()
{
    QPointer<AllSales> self(this);
    // Read into a local first, because the page may be gone when the wait ends. _fetchSalesReport
    // loads the snapshot itself instead, so that it can also test its generation before storing
    // it.
    std::vector<rec::Json> snapshot = co_await loadOfflinePendingSnapshot(queue(), OfflineSalesQueueRepository::instance());
    if (self)
        _offlineSnapshot = std::move(snapshot);
}

QCoro::Task<> AllSales::_initData()
{
    QPointer<AllSales> self(this);
    co_await reloadSnapshot();
    if (self)
        co_await _applyFilter(_selectedFilter);
}

QCoro::Task<> AllSales::_applyFilter(SaleFilter filter)
{
    _selectedFilter = filter;
    // The present dates go in along with the filter, and the dates returned replace both members
    // before the read, which takes its period from them.
    const PeriodDates dates = periodDates(filter, currentLocalDateTime(), {_dateDebut, _dateFin});
    _dateDebut = dates.start;
    _dateFin = dates.end;
    co_await _fetchSalesReport();
}

QCoro::Task<> AllSales::_fetchSalesReport()
{
    QPointer<AllSales> self(this);
    // Makes this read the latest one. A period read or a search still waiting under a lower number
    // then stops at its next check, so a slow reply cannot replace the rows of a newer choice.
    const quint64 generation = ++m_generation;
    // To be tested after each wait, before any member is used; `self` comes first, so that a page
    // already destroyed is not read. The early returns leave _isLoading as it is, because the
    // newer load that overtook this one is still using it.
    const auto current = [&] { return self && generation == m_generation; };
    forgetDetails(); // the sales are read anew, their details too
    _isLoading = true; // the rows of the period shown stay on screen meanwhile
    present();
    std::vector<rec::Json> snapshot = co_await loadOfflinePendingSnapshot(queue(), OfflineSalesQueueRepository::instance());
    if (!current())
        co_return;
    _offlineSnapshot = std::move(snapshot);
    const bool today = _selectedFilter == SaleFilter::today;
    const std::pair<QDateTime, QDateTime> period(_dateDebut, _dateFin);
    // Today's identities are gathered as the sales are read, to be matched with the day's copy.
    const std::shared_ptr<SaleIdentities> identities = today ? std::make_shared<SaleIdentities>() : nullptr;
    // The sales are read and packed as the reply arrives: its text (tens of megabytes) is never
    // held whole.
    auto packing = std::make_shared<SaleRows::Packing>(&saleOfReportText, nullptr, gatheringInto(identities));
    ReadFailure failure =
        co_await ReportRequests::readSalesReport(_dateDebut.toString(kDayFormat), _dateFin.toString(kDayFormat), packing);
    if (!current())
        co_return;
    std::shared_ptr<Listed> listed;
    if (failure == ReadFailure::none) {
        // The packing is moved into the job, so it must not be used here afterwards. The queued
        // sales are built on this thread, before the job starts; std::nullopt means no reference
        // to filter them by.
        const QFuture<std::shared_ptr<Listed>> listing =
            inBackgroundShared(Listed::ofPacking(std::move(packing), buildOfflinePendingSales(_offlineSnapshot, std::nullopt)));
        // An exception thrown while the rows are being made comes out of the co_await. It leaves
        // `listed` null, so a report that does not read ends in showUnread like a failed request.
        try {
            listed = co_await listing;
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "The sales of the period do not read:" << error.what();
            failure = ReadFailure::refused;
        }
        if (!current())
            co_return;
    }
    // Null covers both a failed request and a report that could not be listed. showUnread is given
    // this read's generation, so it still gives way to a newer load.
    if (!listed) {
        co_await showUnread(failure, generation);
        co_return;
    }
    // The notice and the period are set before the rows are drawn: present() uses both, to choose
    // the empty text and to decide between the rows and the spinner.
    m_notice->setFresh();
    m_shownPeriod = period;
    m_shownFromCopy = false;
    showSales(listed->rows, listed->totals);
    // What reading the sales freed on the way (each sale's tree and record) goes back to the
    // system now that the rows show, off the UI thread: the day's copy is made on top of what the
    // list holds, not of that.
    workPool().start([] { platform::returnFreedMemory(); });
    // Other periods have no local copy, so they are finished here. Today's load stays open, and
    // keepTheDay ends it and emits loadFinished.
    if (!today) {
        _isLoading = false;
        present();
        emit loadFinished();
        co_return;
    }
    // _isLoading is still true. A report with sales shows them with the refreshing line, while an
    // empty one keeps the spinner until the day's copy has been looked through, so the page does
    // not say there are no sales too soon.
    present(); // the rows show; the day's copy is matched with them next
    co_await keepTheDay(generation, identities, listed);
}

// Completes today's list with the sales the local copy has and the report lacks, then writes the
// copy again from both. The shared pointers are taken by value, so the identities and the report's
// rows last through the waits.
QCoro::Task<> AllSales::keepTheDay(quint64 generation, std::shared_ptr<const SaleIdentities> listed,
                                   std::shared_ptr<const Listed> report)
{
    QPointer<AllSales> self(this);
    const auto current = [&] { return self && generation == m_generation; };
    // Read once the rows show, never while the report is read: one day in memory at a time. The
    // copy's keys tell which of its sales the report lacks, and only those are read from it; a
    // copy without keys is read whole.
    std::vector<SaleHistoryModel> added; // of the day's copy, after the report's sales
    const std::optional<TodaySalesCacheStore::CachedKeys> keys = co_await TodaySalesCacheStore::loadTodayKeys();
    if (!current())
        co_return;
    std::optional<CachedSales> cached;
    if (keys) {
        std::vector<SaleHistoryModel> lacked;
        // With keys for A, B and C in the copy and only A and B in the report, C alone is read, by
        // its place in the stored text. A sale that cannot be read there is skipped. The
        // generation is tested after each one, so a newer load ends the loop early.
        for (const TodaySalesCacheStore::CachedKeys::Key& key : keys->keys) {
            if (keys->knownBy(key, *listed))
                continue;
            std::optional<SaleHistoryModel> sale = co_await TodaySalesCacheStore::loadTodaySale(key.offset, key.length);
            if (!current())
                co_return;
            if (sale)
                lacked.push_back(std::move(*sale));
        }
        if (!lacked.empty()) {
            const auto kept = std::make_shared<const std::vector<SaleHistoryModel>>(std::move(lacked));
            // CachedSales is a count and a function giving the sale at an index. The function
            // shares ownership of the vector, so it stays valid wherever cachedSalesToAdd takes
            // it.
            cached = CachedSales{kept->size(), [kept](size_t i) { return std::optional<SaleHistoryModel>((*kept)[i]); }};
        }
    } else {
        SaleTexts cachedTexts = co_await TodaySalesCacheStore::loadTodayTexts();
        if (!current())
            co_return;
        const QDate day = currentLocalDateTime().date();
        const auto texts = std::make_shared<const SaleTexts>(std::move(cachedTexts));
        // Without keys, a sale is decoded when its index is asked for, and one that is not usable
        // for today yields nothing. The count is therefore that of the stored texts, not of the
        // sales that will be found.
        cached = CachedSales{texts->size(), [texts, day](size_t i) -> std::optional<SaleHistoryModel> {
                                 SaleHistoryModel sale = TodaySalesCacheStore::saleOfStoredText(texts->at(i));
                                 if (!TodaySalesCacheStore::_isUsableSaleOf(sale, day))
                                     return std::nullopt;
                                 return sale;
                             }};
    }
    if (cached && cached->count > 0) {
        added = co_await cachedSalesToAdd(listed, std::move(*cached), _offlineSnapshot);
        if (!current())
            co_return;
        if (!added.empty()) {
            // A named change: g++ 12 destroys a temporary of a co_await's expression twice.
            const std::function<SaleRows(const SaleRows&)> add = [added](const SaleRows& shown) {
                SaleRows::Builder rows(&shown);
                for (size_t i = 0; i < shown.size(); ++i)
                    rows.add(shown, i);
                for (const SaleHistoryModel& sale : added)
                    rows.add(sale);
                // The sales from the copy were appended after the rows already shown, so the whole
                // list has to be sorted to bring them to their places.
                rows.sortNewestFirst();
                return rows.build();
            };
            co_await showChanged(add);
            if (!current())
                co_return;
        }
    }
    // Done only after the added sales are in, so loadFinished means that today's list is complete.
    // The copy is written afterwards and is not part of the loading.
    _isLoading = false;
    present();
    emit loadFinished();
    // The day's copy is made from the rows (the queued sales aside): the report's sales in the
    // order they came, then the cached ones it lacked; it is written once they show: the list
    // never waits for it, nor for the disk.
    const auto more = std::make_shared<const std::vector<SaleHistoryModel>>(std::move(added));
    // With 3 sales from the report and 2 added, the count is 5: indices 0 to 2 go through dayCopy
    // to the report's rows, and 3 and 4 are the added sales 0 and 1.
    const size_t count = report->dayCopy.size() + more->size();
    // A sale kept as the report's text is written as that text (its one-time codes taken out).
    const TodaySalesCacheStore::KeptSaleAt at = [report, more](size_t i) {
        // The positions belong to the rows of `report`, not to _sales, whose rows have moved if
        // sales were added and sorted in. Holding `report` also keeps those rows alive while the
        // copy is written.
        const std::vector<size_t>& positions = report->dayCopy;
        if (i >= positions.size())
            return TodaySalesCacheStore::KeptSale{(*more)[i - positions.size()], std::nullopt};
        return TodaySalesCacheStore::KeptSale{report->rows->at(positions[i]), report->rows->textOf(positions[i])};
    };
    // An added sale has no text here, so it yields nothing, just as `at` gives it without one. The
    // two functions must agree on which index is which sale.
    const TodaySalesCacheStore::KeptTextAt textAt = [report](size_t i) -> std::optional<QByteArray> {
        const std::vector<size_t>& positions = report->dayCopy;
        return i < positions.size() ? report->rows->textOf(positions[i]) : std::nullopt;
    };
    unawaited(TodaySalesCacheStore::saveToday(count, at, textAt));
}

// Ends a failed load in one of three ways: the period's rows stay, today's sales come from the
// local copy, or only the queued sales are listed. All three pass through `finish`, so
// loadFinished is emitted unless a newer load has taken over.
QCoro::Task<> AllSales::showUnread(ReadFailure failure, quint64 generation)
{
    QPointer<AllSales> self(this);
    const auto current = [&] { return self && generation == m_generation; };
    const StaleNotice::Cause cause = causeOf(failure);
    const auto finish = [&] {
        _isLoading = false;
        present();
        emit loadFinished();
    };
    // A failed refresh keeps the period's rows shown, and says so.
    if (showsThePeriod()) {
        // The wording follows where the rows came from. If an earlier failure put the day's copy
        // on screen, a second one still says so, rather than calling it the last list read.
        m_notice->setStale(cause, m_shownFromCopy ? todayCacheShown : lastListShown);
        finish();
        co_return;
    }
    const std::pair<QDateTime, QDateTime> period(_dateDebut, _dateFin);
    const std::vector<SaleHistoryModel> queued = buildOfflinePendingSales(_offlineSnapshot, std::nullopt);
    std::shared_ptr<Listed> listed;
    if (_selectedFilter == SaleFilter::today) {
        SaleTexts cachedTexts = co_await TodaySalesCacheStore::loadTodayTexts();
        if (!current())
            co_return;
        const QDate day = currentLocalDateTime().date();
        auto texts = std::make_shared<const SaleTexts>(std::move(cachedTexts));
        const std::function<bool(const SaleHistoryModel&)> ofToday = [day](const SaleHistoryModel& sale) {
            return TodaySalesCacheStore::_isUsableSaleOf(sale, day);
        };
        const QFuture<std::shared_ptr<Listed>> listing =
            inBackgroundShared(Listed::ofTexts(std::move(texts), &TodaySalesCacheStore::saleOfStoredText, ofToday, queued));
        listed = co_await listing;
        if (!current())
            co_return;
        // dayCopy leaves the queued sales out, so empty means that the copy brought no row of its
        // own, even if queued rows are listed. The load is then treated as having nothing to show
        // for the day.
        if (listed->dayCopy.empty()) {
            listed.reset();
        } else {
            showMessage(failure == ReadFailure::noReply ? allSalesOfflineMessage() : allSalesServerErrorMessage());
            m_notice->setStale(cause, todayCacheShown);
            // Recording the period makes these rows count as its rows: another failed refresh
            // keeps them on screen instead of reading the copy again.
            m_shownPeriod = period;
            m_shownFromCopy = true;
        }
    }
    if (!listed) {
        m_notice->setStale(cause);
        // The rows to come are just the queued sales, not the period's. With no period recorded,
        // the next load shows the spinner rather than passing them off as a list being refreshed.
        m_shownPeriod.reset();
        showMessage(failure == ReadFailure::noReply
                        ? Texts::theServerDoesNotAnswerThe()
                        : Texts::anErrorOccurredPleaseTryAgain());
        const QFuture<std::shared_ptr<Listed>> listing =
            inBackgroundShared([queued] { return Listed::of(withOfflinePendingSales(SaleRows(), queued)); });
        listed = co_await listing;
        if (!current())
            co_return;
    }
    showSales(listed->rows, listed->totals);
    finish();
}

QCoro::Task<> AllSales::_searchByReference(QString text)
{
    const QString trimmed = text.trimmed();
    // A blank reference goes back to the selected period before the generation is raised; the read
    // it starts raises it itself.
    if (trimmed.isEmpty()) {
        co_await _applyFilter(_selectedFilter);
        co_return;
    }
    QPointer<AllSales> self(this);
    // The same counter as for the period reads, so a search overtakes a report still arriving, and
    // a chip pressed during the search overtakes the search.
    const quint64 generation = ++m_generation;
    forgetDetails(); // the sales are read anew, their details too
    m_shownPeriod.reset(); // the list shown becomes this search's
    m_notice->setFresh();
    _isLoading = true;
    present();
    const ReadResult<TransactionResponseModel> searched = co_await SaleRequests::readSaleByReference(trimmed);
    if (!self || generation != m_generation)
        co_return;
    const std::optional<TransactionResponseModel>& reply = searched.value;
    std::vector<SaleHistoryModel> sales;
    if (reply && reply->isSuccess && reply->saleHistoryDetail)
        sales.push_back(*reply->saleHistoryDetail);
    // The queued sales come from the snapshot last loaded, narrowed to this reference. They are
    // merged in whether or not the request succeeded, so a queued sale can be found without the
    // server.
    mergeOfflinePendingSales(sales, buildOfflinePendingSales(_offlineSnapshot, trimmed));
    // One sale is enough, from the reply or from the queue; a message shows only when neither gave
    // any. The newest comes first, and sales with the same date keep the order of the merge.
    if (!sales.empty()) {
        std::stable_sort(sales.begin(), sales.end(),
                         [](const SaleHistoryModel& a, const SaleHistoryModel& b) { return a.date > b.date; });
    } else if (searched.failure == ReadFailure::noReply) {
        // A lost reply (no answer in time, a closed connection, a server error) says nothing of the sale.
        showMessage(Texts::searchNotCompletedTheServerDoes(),
                    true);
    } else {
        showMessage(reply && !reply->message.isEmpty() ? reply->message : Texts::saleNotFound(), true);
    }
    _isLoading = false;
    showSales(std::move(sales));
    present();
    emit loadFinished();
}

QCoro::Task<> AllSales::_pickDate(bool isStart)
{
    QPointer<AllSales> self(this);
    const QDate initial = (isStart ? _dateDebut : _dateFin).date();
    const std::optional<QDate> picked =
        co_await SaleDatePicker::pick(this, initial, QDate(2020, 1, 1), currentLocalDateTime().date());
    // Closing the picker without a choice leaves the dates and the rows as they were.
    if (!self || !picked)
        co_return;
    (isStart ? _dateDebut : _dateFin) = QDateTime(*picked, QTime(0, 0));
    // Reads directly rather than through _applyFilter, so the other end of the period and the
    // selected chip are kept. The picked day is stored as midnight, since showsThePeriod compares
    // dates together with their times.
    co_await _fetchSalesReport();
}

void AllSales::schedulePrefetch()
{
    // Several calls in one turn of the event loop, as when scrolling or setting new rows, lead to
    // a single pass. The flag is cleared before that pass runs, so a call made from then on
    // schedules another.
    if (m_prefetchScheduled)
        return;
    m_prefetchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_prefetchScheduled = false;
        prefetchVisibleRows();
    });
}

void AllSales::prefetchVisibleRows()
{
    if (!m_list->isVisible() || m_model->rowCount() == 0)
        return;
    const QRect area = m_list->viewport()->rect();
    const QModelIndex first = m_list->indexAt(area.topLeft());
    if (!first.isValid())
        return;
    QModelIndex last = m_list->indexAt(QPoint(area.left(), area.bottom()));
    // When the rows do not fill the view there is none at its bottom edge, and the last row of the
    // model is taken: 3 rows in a view with room for 10 give end = 2.
    const int end = last.isValid() ? last.row() : m_model->rowCount() - 1;
    // Stops once kPrefetchLimit requests are under way. The rows left over are not forgotten:
    // fetchDetail schedules another pass when it ends.
    for (int row = first.row(); row <= end && _prefetchInFlight.size() < kPrefetchLimit; ++row) {
        // Only a sale whose payments came without amounts is read to be fetched.
        const SaleRows::Row& figures = _sales->row(size_t(row));
        if (figures.paymentsWithoutAmounts && !figures.offline)
            _prefetchDetail(m_model->sale(row));
    }
}

void AllSales::_prefetchDetail(const SaleHistoryModel& sale)
{
    // The trimmed id is the key in the cache, among the requests under way and in openSale. It
    // must be trimmed the same way everywhere, or the detail would not be found.
    const QString id = sale.saleId.trimmed();
    if (id.isEmpty() || _detailCache.contains(id) || _prefetchInFlight.contains(id)
        || sale.statusCode == QLatin1String("OFFLINE") || !allTxZero(sale) || _prefetchInFlight.size() >= kPrefetchLimit)
        return;
    // Marked before the request starts, so that another pass over the same rows does not ask for
    // this sale twice.
    _prefetchInFlight.insert(id);
    unawaited(fetchDetail(id));
}

QCoro::Task<> AllSales::fetchDetail(QString id)
{
    QPointer<AllSales> self(this);
    // Noted before the request and compared after it. If it is 4 here and forgetDetails makes it 5
    // meanwhile, the reply may describe the sale as it was before, so it is not kept. Forgetting
    // one sale drops the replies under way for the others too.
    const quint64 forgotten = m_detailsForgotten;
    const std::optional<SaleHistoryModel> detail = co_await SaleRequests::getSaleById(id);
    if (!self)
        co_return;
    // Done before the reply is looked at, so a failed request frees its place as well.
    _prefetchInFlight.remove(id);
    if (detail && !detail->beneficiaryTransactions.empty() && forgotten == m_detailsForgotten) {
        if (!_detailCache.contains(id)) {
            // At the limit the detail stored first makes room, however recently it was opened:
            // with A, B, C in m_detailOrder, adding D drops A. An id already cached keeps its
            // place and is not listed twice.
            if (int(_detailCache.size()) >= kDetailCacheLimit && !m_detailOrder.empty()) {
                _detailCache.remove(m_detailOrder.front());
                m_detailOrder.erase(m_detailOrder.begin());
            }
            m_detailOrder.push_back(id);
        }
        _detailCache.insert(id, *detail);
    }
    schedulePrefetch();
}

void AllSales::forgetDetails(std::optional<QString> id)
{
    // Raised in both cases, whether one detail is forgotten or all of them, so that replies still
    // on their way are not stored afterwards.
    ++m_detailsForgotten;
    if (!id) {
        _detailCache.clear();
        m_detailOrder.clear();
        return;
    }
    _detailCache.remove(*id);
    // The two containers must hold the same ids. One left here without its detail would later be
    // picked for removal, free nothing, and let the cache grow past its limit.
    m_detailOrder.erase(std::remove(m_detailOrder.begin(), m_detailOrder.end(), *id), m_detailOrder.end());
}

QCoro::Task<> AllSales::openSale(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        co_return;
    QPointer<AllSales> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // A copy, because the list may be replaced while the details are open, and the row number
    // would then point at another sale.
    const SaleHistoryModel sale = m_model->sale(row);
    const auto cached = _detailCache.constFind(sale.saleId.trimmed());
    const QVariant result = co_await navigator->push(SaleDetailsRoute::create(m_owners, cached != _detailCache.cend() ? *cached : sale));
    if (!self)
        co_return;
    // The sale may have been paid or cancelled from its details: its copy is fetched anew.
    forgetDetails(sale.saleId.trimmed());
    schedulePrefetch();
    // Three outcomes: the changed() value reads the list again, a bool of true means the sale was
    // cancelled, and anything else leaves the rows alone. The type is tested as well, since
    // toBool() would also turn other values into true.
    if (result == SaleDetailsRoute::changed()) {
        reloadData();
        co_return;
    }
    if (result.typeId() != QMetaType::Bool || !result.toBool())
        co_return;
    // The details cancelled the sale: show it cancelled at once, then read the list again.
    const QString key = saleUniqueKey(sale);
    SaleHistoryModel::Changes changes;
    changes.statusCode = QStringLiteral("02");
    changes.status = Texts::canceled();
    // A named change: g++ 12 destroys a temporary of a co_await's expression twice.
    const std::function<SaleRows(const SaleRows&)> cancel = [key, changes](const SaleRows& shown) {
        SaleRows::Builder rows(&shown);
        for (size_t i = 0; i < shown.size(); ++i) {
            // Only a sale of that key is read to be told apart (its row keeps the key's hash).
            SaleHistoryModel candidate;
            // The hash is compared first, and the sale is read into `candidate` only when it
            // matches. The full key then decides, since two keys can share a hash. Rows that do
            // not match are carried over by index, and the order does not change.
            if (shown.row(i).key == qHash(key) && saleUniqueKey(candidate = shown.at(i)) == key)
                rows.add(candidate.copyWith(changes));
            else
                rows.add(shown, i);
        }
        return rows.build();
    };
    co_await showChanged(cancel);
    if (self)
        reloadData();
}

QCoro::Task<> AllSales::followQueue()
{
    QPointer<AllSales> self(this);
    PosOfflineCashSaleCubit* holder = queue();
    if (!holder)
        co_return;
    const size_t size = holder->state().size();
    // A queue going from 3 to 2 has lost a sale, which the backend may now list, so the page is
    // read again at the end. From 2 to 3, merging in the new queued sale is enough.
    const bool shrank = size < m_lastQueueSize;
    // Stored before the first wait, so that a change arriving meanwhile is compared with this size
    // and not with an older one.
    m_lastQueueSize = size;
    co_await reloadSnapshot();
    if (!self)
        co_return;
    const QString filter = _searchController->text().trimmed();
    // With a reference in the search field, only the queued sales matching it are merged, so a
    // change in the queue does not add unrelated rows to a search's result.
    const std::vector<SaleHistoryModel> queued =
        buildOfflinePendingSales(_offlineSnapshot, filter.isEmpty() ? std::nullopt : std::optional(filter));
    // A named change: g++ 12 destroys a temporary of a co_await's expression twice.
    const std::function<SaleRows(const SaleRows&)> reconcile = [queued](const SaleRows& shown) {
        return withOfflinePendingSales(shown, queued);
    };
    co_await showChanged(reconcile);
    if (self && shrank)
        reloadData();
}
