#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/record.h"
#include "app/data/requests/read_result.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/history/history_period.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/state/app_owners.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class PosOfflineCashSaleCubit;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class SaleRowDelegate;
class StaleNotice;

// The merchant's sales of a period (today, this week, this month, custom days) or the one sale of
// a typed reference, with the cash sales still waiting in the offline queue merged in, a summary
// by status, and the day's cache shown when the backend cannot be reached. A row opens the sale
// details; a not-synchronised row can be uploaded again. Full details of rows whose payments come
// without amounts are fetched in the background while those rows are in view (3 at a time, the
// last 60 kept).
//
// The rows are read once (the report's sales checked and read, the queued sales merged, the
// totals made, all off the UI thread) and kept once, shared by the list, its totals and the day's
// copy; each sale stays the text the backend sent and is read whole when it is drawn or opened.
// A change of the rows (a queue change, a sale cancelled) makes another list off the UI thread,
// which shares the texts, and shows it in one step.
//
// Today's rows show as soon as the report is read; only then is the day's copy read and matched
// with them (never beside the report: two days in memory at once), the cached sales the report
// lacks checked with the backend and added, and the copy written anew from the rows. While a
// period's rows are shown, reading it again keeps them on screen (it says it is refreshing); a
// read that fails or gets no answer keeps them too and says they were not refreshed, and why.
//
// Loads may overlap (a chip pressed while another load runs, a queue change): each load takes a
// generation number, an answer for an older generation is dropped, and only the latest load ends
// the loading state.
class AllSales : public QWidget {
    Q_OBJECT
public:
    using SaleFilter = HistoryPeriod;
    static constexpr int kDetailCacheLimit = 60;
    static constexpr int kPrefetchLimit = 3;

    explicit AllSales(const AppOwners& owners, QWidget* parent = nullptr);
    ~AllSales() override;

    // Runs the reference search when the search text is not blank, else the period's fetch.
    void reloadData();

    const SaleRows& sales() const { return *_sales; }
    bool isLoading() const { return _isLoading; }
    SaleFilter selectedFilter() const { return _selectedFilter; }
    QDateTime dateDebut() const { return _dateDebut; }
    QDateTime dateFin() const { return _dateFin; }
    const std::vector<rec::Json>& offlineSnapshot() const { return _offlineSnapshot; }
    const QSet<QString>& prefetchInFlight() const { return _prefetchInFlight; }
    // The ids of the prefetched details, oldest first.
    const std::vector<QString>& detailCacheOrder() const { return m_detailOrder; }
    QListView* listView() const { return m_list; }
    SaleListModel* model() const { return m_model; }

    QCoro::Task<> _initData();
    QCoro::Task<> _applyFilter(SaleFilter filter);
    QCoro::Task<> _fetchSalesReport();
    QCoro::Task<> _searchByReference(QString text);
    // Picks the start (true) or end (false) day of the custom period, then fetches.
    QCoro::Task<> _pickDate(bool isStart);
    // Starts the background detail fetch of one row when it needs one and a slot is free.
    void _prefetchDetail(const SaleHistoryModel& sale);

signals:
    // A load finished and its rows are on screen (tests wait for it).
    void loadFinished();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Listed;

    void build();
    void retranslate();
    // Shows the rows, the summary and the loader as the state stands.
    void present();
    void showSales(SaleList sales, SaleSummary totals);
    void showSales(std::vector<SaleHistoryModel> sales);
    // Shows the rows `change` makes of those shown, off the UI thread; nothing when a load began
    // meanwhile.
    QCoro::Task<> showChanged(const std::function<SaleRows(const SaleRows&)>& change);
    // A report that gave no rows: the period's rows shown stay, else today's copy, else nothing;
    // each says it was not refreshed, and why.
    QCoro::Task<> showUnread(ReadFailure failure, quint64 generation);
    // Today's rows against the day's copy (the cached sales they lack checked and added), then
    // the copy written anew from the rows.
    QCoro::Task<> keepTheDay(quint64 generation, std::shared_ptr<const QSet<size_t>> listed,
                             std::shared_ptr<const Listed> report);
    // The rows shown are those of the period being read.
    bool showsThePeriod() const;
    void schedulePrefetch();
    void prefetchVisibleRows();
    QCoro::Task<> fetchDetail(QString id);
    // Drops the prefetched copy of one sale (all of them without an id): it may be out of date.
    // A fetch under way when this happens keeps nothing.
    void forgetDetails(std::optional<QString> id = std::nullopt);
    QCoro::Task<> openSale(int row);
    QCoro::Task<> followQueue();
    QCoro::Task<> reloadSnapshot();
    PosOfflineCashSaleCubit* queue() const;

    AppOwners m_owners;
    void showMessage(const QString& text, bool onRed = false);

    SaleList _sales = makeSaleList(SaleRows());
    SaleSummary m_totals;
    QHash<QString, SaleHistoryModel> _detailCache;
    std::vector<QString> m_detailOrder;
    QSet<QString> _prefetchInFlight;
    quint64 m_detailsForgotten = 0; // how many times prefetched copies were dropped
    std::vector<rec::Json> _offlineSnapshot;
    bool _isLoading = false;
    SaleFilter _selectedFilter = SaleFilter::today;
    QDateTime _dateDebut;
    QDateTime _dateFin;
    quint64 m_generation = 0;
    // The period whose rows are shown (the backend's, or the day's copy for today): a refresh of it
    // keeps them on screen, and a failed refresh keeps them.
    std::optional<std::pair<QDateTime, QDateTime>> m_shownPeriod;
    bool m_shownFromCopy = false;
    size_t m_lastQueueSize = 0;
    bool m_prefetchScheduled = false;

    QLineEdit* _searchController = nullptr;
    QPushButton* m_clear = nullptr;
    std::vector<QPushButton*> m_chips;
    QLabel* m_period = nullptr;
    QWidget* m_customDates = nullptr;
    QPushButton* m_startDate = nullptr;
    QPushButton* m_endDate = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_validatedLabel = nullptr;
    QLabel* m_validatedAmount = nullptr;
    QLabel* m_cancelledLabel = nullptr;
    QLabel* m_cancelledAmount = nullptr;
    QStackedWidget* m_body = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    // Says when what is shown could not be refreshed (and whether the backend was silent or erred).
    StaleNotice* m_notice = nullptr;
    // Says a refresh runs while the rows known before stay shown.
    QLabel* m_refreshing = nullptr;
    SaleListModel* m_model = nullptr;
    SaleRowDelegate* m_delegate = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { present(); }};
};
