#pragma once

#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/screens/cashier/cashier_payment_dialog.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class CashierSaleDelegate;
class CashierSaleListModel;
class Clock;
class MerchantBloc;
class OwnRequest;
class PeriodicTimer;
class QLabel;
class QListView;
class WriteAction;
class QStackedLayout;
class QTimer;
class StaleNotice;

// The cashier desk, first tab of a cashier in cashier mode: the sales that sellers recorded and
// that wait for cash-in, refreshed every 8 s with a sound when new ones arrive. A card cashes
// its sale in through the cashier payment dialog (after which the full receipt prints by
// itself), or opens its detail sheet (share, edit, cancel, reprint). Cash-ins run one at a time;
// the refresh holds while one is prepared or under way. Each cash-in goes through the record of
// unsettled writes (target "sale:<id>", shared by every payment towards the sale): while one whose
// reply was lost is being checked, that sale's button says so and until when, and neither a
// cash-in, a cancellation nor an edit of the sale is sent; a cash-in the record finds later shows
// as after its answer (receipt, "Vente encaissée.", the list read again). Texts are French only.
class CashierScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshPeriod{8000};
    static constexpr std::chrono::milliseconds kMessageDuration{4000};

    explicit CashierScreen(const AppOwners& owners, QWidget* parent = nullptr);
    CashierScreen(const AppOwners& owners, Clock& clock, QWidget* parent = nullptr);
    ~CashierScreen() override;

    // What the full receipt is printed from, besides the sale's own copy on the backend.
    struct ReceiptRequest {
        QString saleId;
        std::optional<QString> saleReference;
        std::optional<QString> sellerName;
        std::optional<QString> cashierName;
        std::optional<QDateTime> date;
        bool isCopy = false;
        bool notCashedIn = false;
        std::optional<double> paidOverride;
        std::optional<double> remainingOverride;
    };

    void _load();
    QCoro::Task<> _cashIn(CashierSaleItem sale, std::optional<SaleHistoryModel> preloaded = std::nullopt);
    QCoro::Task<> _cancelPending(CashierSaleItem sale);
    QCoro::Task<> _editPending(CashierSaleItem sale, std::optional<SaleHistoryModel> details = std::nullopt);
    void _share(const CashierSaleItem& sale);
    QCoro::Task<> _openDetails(CashierSaleItem sale);
    QCoro::Task<> _printFullReceipt(ReceiptRequest request);
    static QCoro::Task<QString> _getReceiptFooterMessage();

    const std::optional<std::vector<CashierSaleItem>>& sales() const { return _sales; }
    bool isBusy() const { return _busy; }
    const std::optional<QString>& processingSaleId() const { return _processingSaleId; }
    // The payment towards that sale (a cash-in, or a payment from another screen) recorded and
    // not settled yet, if any.
    std::optional<UnsettledWrite> unsettledOn(const QString& saleId) const;
    QListView* listView() const { return m_list; }
    CashierSaleDelegate* delegate() const { return m_delegate; }

signals:
    // Every short message the desk shows, in order.
    void messageShown(const QString& text);

private:
    void onState(const MerchantStatePtr& state);
    // The list request has ended; startedAt: m_listChanges when it was sent.
    void onListEnded(const MerchantStatePtr& last, quint64 startedAt);
    // This desk has changed what the backend lists (a cash-in, a cancel, an edit): a list asked
    // for before is dropped when it lands, and the list is asked for again.
    void listChanged();
    void _onSalesUpdated(std::vector<CashierSaleItem> incoming);
    QCoro::Task<> onCashedIn(CashInSaleResult result);
    QCoro::Task<> creditChange(CashierChangeCredit credit);
    // A payment towards the sale is recorded and not settled: looked up at once. Gives what it now
    // is (notDone also when nothing is recorded), having said what is being checked.
    QCoro::Task<WriteOutcome> checkEarlierPayment(QString saleId);
    // Whether the sale may be cashed in now: nothing recorded on it, or the earlier payment found
    // not done; past its settle time, when the look-up still cannot tell, only once the cashier
    // says so knowingly (the safe answer being the default).
    QCoro::Task<bool> mayPayTowards(QString saleId);
    // A cash-in settled by a look-up: shown as after its answer (done), or said not recorded.
    void onWriteSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    // The desk's writes (cash-ins, cancellations, change credits), each held on its sale or card
    // while it is checked; every write on a sale settled elsewhere is followed.
    void followWrites();
    QCoro::Task<bool> confirmCancel(const CashierSaleItem& sale);
    // True when that sale's cancellation is under way. One whose outcome is unknown holds the sale
    // through the record of unsettled writes (mayChangeSale, mayPayTowards).
    bool cancelHolds(const QString& saleId);
    // Whether that sale may be cancelled or edited now: not while its cash-in runs (saying so);
    // when its cash-in is unconfirmed, only once the look-up finds it was not done.
    QCoro::Task<bool> mayChangeSale(QString saleId);
    void tell(const QString& text, std::optional<QColor> background = std::nullopt);
    void updateBody();
    void updateCashInState();

    AppOwners m_owners;
    Clock& m_clock;
    MerchantBloc* m_bloc = nullptr;
    std::optional<std::vector<CashierSaleItem>> _sales;
    bool _loadFailed = false;
    bool _isFirstLoad = true;
    bool _busy = false;
    std::optional<QString> _processingSaleId;
    // This desk's cash-in request has not ended yet: its own end tells its outcome.
    bool m_cashInRunning = false;
    WriteAction* m_write = nullptr;
    // The sale whose cancellation is under way (its request, then its look-up when the reply was
    // lost); one at a time.
    std::optional<QString> m_cancellingSaleId;
    // The sale whose editor is open over the desk (it tells its own outcome).
    std::optional<QString> m_editingSaleId;
    // The change to credit once the cash-in of that sale succeeded (also when a look-up finds it
    // later), by sale id.
    QHash<QString, CashierChangeCredit> m_pendingCredits;
    std::unique_ptr<PeriodicTimer> _refreshTimer;
    // The list request: one at a time; a tick while it runs is skipped, an asked-for reload
    // (after a write, a pull, "Réessayer") waits for it to end.
    OwnRequest* m_listRequest = nullptr;
    bool m_reloadWhenListEnds = false;
    quint64 m_listChanges = 0; // how many times this desk changed the backend's list

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_retryPage = nullptr;
    QLabel* m_loadError = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_empty = nullptr;
    // Says when the list shown could not be refreshed.
    StaleNotice* m_notice = nullptr;
    QListView* m_list = nullptr;
    CashierSaleListModel* m_model = nullptr;
    CashierSaleDelegate* m_delegate = nullptr;
    QTimer* m_spinner = nullptr; // turns the spinner of the sale under way
};
