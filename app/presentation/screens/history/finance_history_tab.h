#pragma once

#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/presentation/screens/history/finance_type.h"
#include "app/presentation/screens/history/history_period.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class CustomErrorWidget;
class FinanceListModel;
class StaleNotice;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class WaveLoader;

// The "Finance" tab of the history screen: the merchant's finance operations of a period (the
// history lists' period chips) and of a kind (all, revenues, expenses), the period's balance and
// the total of the rows shown. The backend lists every operation at once, so the rows (and with
// them the count and the total) are narrowed here to the period's days, both ends included, and
// to the chosen kind. The operations are read one read at a time (kept_list.h; a chip pressed
// while one runs takes the next), and a load asked for before another is not shown over it. A
// failed read keeps the operations read before, narrowed to the chosen period and kind, under a
// line that says why they are not refreshed; the loader shows only while nothing has been read.
// The period's balance follows the rows; one that could not be read says so.
// Pulling the list down reloads it and the cash-register session.
class FinanceHistoryTab : public QWidget {
    Q_OBJECT
public:
    using FinancePeriod = HistoryPeriod;
    static constexpr int kPullDistance = 60;

    explicit FinanceHistoryTab(const AppOwners& owners, QWidget* parent = nullptr);

    const std::vector<BeneficiaryFinanceModel>& finances() const { return _finances; }
    const std::optional<BeneficiaryFinanceSummary>& summary() const { return _summary; }
    bool isLoading() const { return _isLoading; }
    const KeptListState& listState() const { return m_read; }
    bool isRefreshing() const { return m_refreshing; }
    FinancePeriod period() const { return _period; }
    FinanceType typeFilter() const { return _typeFilter; }
    QDateTime startDate() const { return _startDate; }
    QDateTime endDate() const { return _endDate; }
    QListView* listView() const { return m_list; }

    QCoro::Task<> _applyPeriod(FinancePeriod period);
    QCoro::Task<> _loadData();
    // Picks the start (true) or end (false) day of the custom period, then reloads.
    QCoro::Task<> _pickDate(bool isStart);
    // What pulling the list down does: reloads the operations, then the cash-register session.
    QCoro::Task<> refresh();

    // The rows of received that fall in start..end (calendar days, both included; a row whose
    // date cannot be read stays) and match type.
    static std::vector<BeneficiaryFinanceModel> narrowed(const std::vector<BeneficiaryFinanceModel>& received,
                                                         const QDate& start, const QDate& end, FinanceType type);
    // What the operations leave: revenues added, expenses taken away (the summary card's total).
    static double netTotal(const std::vector<BeneficiaryFinanceModel>& finances);

signals:
    // A load finished and its rows are on screen (tests wait for it).
    void loadFinished();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void present();

    OwnerRef<CashRegisterSessionProvider> m_sessions;
    OwnerRef<ConnectivityCubit> m_connectivity;
    KeptList<BeneficiaryFinanceModel> m_read; // every operation, as last read
    std::vector<BeneficiaryFinanceModel> _finances;
    std::optional<BeneficiaryFinanceSummary> _summary;
    QString m_summaryPeriod;      // the days _summary was asked for ("start/end")
    bool m_summaryFailed = false; // its last read gave no summary
    bool _isLoading = false;
    FinancePeriod _period = FinancePeriod::today;
    FinanceType _typeFilter = FinanceType::all;
    QDateTime _startDate;
    QDateTime _endDate;
    quint64 m_generation = 0;
    bool m_refreshing = false;
    std::optional<int> m_pullStart;

    std::vector<QPushButton*> m_periodChips;
    std::vector<QPushButton*> m_typeChips;
    QLabel* m_period = nullptr;
    QWidget* m_customDates = nullptr;
    QPushButton* m_startDate = nullptr;
    QPushButton* m_endDate = nullptr;
    QWidget* m_summaryCard = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_total = nullptr;
    QStackedWidget* m_body = nullptr;
    StaleNotice* m_notice = nullptr;
    CustomErrorWidget* m_error = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    WaveLoader* m_refreshMark = nullptr;
    FinanceListModel* m_model = nullptr;
};
