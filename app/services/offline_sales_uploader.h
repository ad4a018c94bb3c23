#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/data/models/record.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/unsettled_writes.h"

#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class OfflineSaleSendLog;
class PeriodicTimer;
class OfflineSaleQueue;
class OnlineStatus;
class TodaySalesCache;
class UnsettledWriteChecker;
class WritePipeline;

// Sends the cash sales queued offline to the backend, one by one, and takes a sale out of the
// queue only once the backend is seen to hold it: by the create answer, by the sale's id, or by
// its reference together with its id (or its amount and day). Queue rows go first; the sales of
// the earlier storage scheme ("offLineCashSales") only once the queue is empty.
//
// No sale is sent twice: before its create request leaves, a sale is noted "sent" in the send log
// (in the queue's file); once confirmed it is noted "confirmed" and its row deleted, and only then
// is it written to today's sales (best effort). A row whose sale is noted confirmed is removed
// unsent; a row noted sent without a confirmation (no answer, a crash) is looked up on the
// backend before it is sent again. A request known not to have left (a connection refused, a
// name not resolved, nothing sent at all) takes its "sent" note back: the sale goes again as soon
// as the backend answers, without a look-up and without waiting. Rows with the same "SalesId"
// are one sale.
//
// A sale the backend refuses (a refusal status or an answer that is not a success, with its
// words) is noted "refused" with those words: no run sends it again, only a new cause does (the
// merchant's retry, uploadOne, or a changed sale). Nothing is retried at a fixed rate for it.
//
// A queued sale leaves the device only on the backend's evidence: the merchant's answer that an
// undecided upload was recorded keeps it held and looked up (UnsettledWrites::decide); the answer
// that it was not sends it again.
//
// Each create request goes through the write pipeline (kind "offlineSale", target
// "offlineSale:<sale key>"): entered in the record of unsettled writes before it leaves, never
// sent while the sale is recorded unsettled. One whose answer is lost (its time limit, a
// closed connection, a gateway's answer) may still be processed by a slow backend after the
// look-ups found nothing: the sale stays held in the record, which outlives a restart and keeps
// the time of the first send, and is posted again only once a look-up made after the record's
// settle time still finds nothing. A held sale the checker settles starts a run. A request that never left (a connection refused)
// is known not sent: the sale is sent again as soon as the backend answers. A sale whose
// look-up by id gets no answer is kept, never posted again.
//
// A sale is sent only under a signed-in session of the shop it was queued under
// (OfflineSaleOwner): the backend records a sale as sold by the session that sends it. Nothing is
// sent, nor looked up, without a session (the sign-in screen); another shop's sales, and those of
// no shop known, stay queued for their own shop's session; a session that begins starts a run. A
// reply that comes after the session that asked ended (a sign-out, another user or shop) changes
// nothing: the write stays unknown in its own shop's record, looked up once that shop is back.
//
// A held sale is looked up by the record's checker only (one look-up at a time, growing pauses,
// the merchant asked once its settle time has passed and it still cannot tell); a run does not
// ask about it. What the checker settles is acted on by the next run without asking again.
//
// One run at a time for the whole process, whoever asks; a call during a run returns at once.
// A run that leaves work behind other than held and refused sales plans another 12 s later. A run
// also starts whenever the connectivity turns online, and whenever the backend answers again after
// an outage (BackendAnswers). The uploader shows nothing; passFinished() tells screens to
// refresh what they derive from the queue.
class OfflineSalesUploader : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds retryDelay{12000};
    static constexpr std::chrono::milliseconds connectivityWait{6000};

    // Points of a row's handling at which a test stops the process.
    enum class Step {
        beforeSend,     // the row is durable and noted sent; nothing has left yet
        createSending,  // the create request is about to leave
        answerReceived, // the create answer is in; nothing is noted or deleted yet
        rowDeleted,     // the row is deleted; today's sales not yet written
    };
    using StepHook = std::function<void(Step)>;

    struct Parts {
        OfflineSaleQueue* queue = nullptr;
        OnlineStatus* connectivity = nullptr;
        OfflineSaleSendLog* sendLog = nullptr;
        TodaySalesCache* todaySales = nullptr;
        Clock* clock = nullptr;
        UnsettledWrites* record = nullptr; // none: the process's record of unsettled writes
        // The look-ups of held sales asked for by the merchant (uploadOne); none: the process's
        // checker when the record is the process's, else none asked.
        UnsettledWriteChecker* checker = nullptr;
        // What sends each sale; none: the process's pipeline when the record is the process's,
        // else one over the record (made once, gone with it).
        WritePipeline* pipeline = nullptr;
    };

    // What identifies a queued sale on the backend besides its reference.
    using SaleIdentity = OfflineSaleIdentity;

    explicit OfflineSalesUploader(Parts parts, QObject* parent = nullptr);
    ~OfflineSalesUploader() override;

    // The uploader of the application's queue, made at its first call on the queue and the
    // connectivity (the process's send log, the system clock) and gone with the queue. Every
    // screen uses it.
    static OfflineSalesUploader& shared(OfflineSaleQueue& queue, OnlineStatus& connectivity);

    // One run over the queue; completes when it ends, never fails, returns at once during a run.
    QCoro::Task<> _uploadOfflineSales();
    bool _isUploading() const { return m_uploading; }
    // A retry is planned (12 s after the end of the last run).
    bool retryPlanned() const { return static_cast<bool>(_uploadRetryTimer); }
    // The sale is held: its create answer was lost and the record has not settled it yet.
    bool isSettling(const QString& saleKey) const;
    // The record's target of a queued sale's upload.
    static QString unsettledTarget(const QString& saleKey);

    // The backend holds the sale with this reference: the search by reference, then the sales
    // reports of today and yesterday, asked once. A listed sale with the reference counts only
    // when it carries the sale's id, or else its amount and day.
    QCoro::Task<bool> isConfirmedOnBackend(QString reference, SaleIdentity sale);

    // What came of one queued sale sent at the user's request.
    struct SingleUpload {
        bool confirmed = false; // the backend holds it; it left the queue
        bool busy = false;      // another upload of the sale is under way: nothing was done
        bool held = false;      // an earlier answer was lost: looked up, not posted again yet
        QString refusal;        // the backend's message when it refused the sale
        bool otherShop = false; // not the signed-in shop's sale (or its shop is not known): not sent
    };
    // One queued sale at the user's request (the history's retry), handled as a run handles it:
    // claimed, looked up when it may have been sent already (a held sale by the checker's
    // look-up, joined), held while an earlier answer was lost and not settled yet, posted at most
    // once, and confirmed only by the backend.
    QCoro::Task<SingleUpload> uploadOne(rec::Json row);

    // Called at each point of Step (tests stop the process there).
    void setStepHook(StepHook hook) { m_stepHook = std::move(hook); }

    // The key under which a queued sale is noted: its sale id ("SalesId"), else "ref:" and its
    // local reference.
    static QString saleKeyOf(const QString& localSaleId, const QString& localReference);
    // The key a queued sale is noted under in the send log: its sale id, else "ref:" and its
    // local reference; empty for a row that is no sale or has neither.
    static QString sendLogKeyOf(const rec::Json& row);

    // norm(v) not empty, not "0" and not the zero UUID.
    static bool isValidServerSaleId(const QString& id) { return OfflineSaleWrite::isValidServerSaleId(id); }

signals:
    void uploadingChanged(bool uploading);
    // A pass over the queue or the legacy list ended.
    void passFinished();
    // A queued sale is on the backend and out of the queue: its key (saleKeyOf) and the sale as
    // the backend recorded it, when its answer or look-up gave it.
    void saleConfirmed(const QString& saleKey, const std::optional<SaleHistoryModel>& recorded);
    // The backend refused the queued sale (its words are in the send log): it waits for the
    // merchant's retry.
    void refused(const QString& saleKey);

private:
    enum class RowResult { confirmed, removedUnsent, kept, endPass };
    struct Row {
        rec::Json payload;
        bool legacy = false;
        size_t legacyIndex = 0; // its place in m_legacyRows
    };

    QCoro::Task<bool> runPasses();
    QCoro::Task<RowResult> handleRow(const Row& row, SingleUpload* notes = nullptr);
    QCoro::Task<RowResult> sendAndConfirm(const Row& row, const QString& saleKey, bool sentBefore,
                                          SingleUpload* notes);
    // The key of the sale's target in the record: its sale key, else (a sale with neither id nor
    // reference) one made of the row itself.
    static QString writeKeyOf(const Row& row, const QString& saleKey);
    WritePipeline& pipeline() const;
    // The backend holds the sale (done), does not list it (notDone), or could not be read.
    QCoro::Task<WriteOutcome> lookUpOnBackend(QString reference, SaleIdentity sale);
    // Holds a sale whose look-up got no answer in the record, for its checker; false when the
    // record cannot be written.
    bool holdUnanswered(const QString& saleKey, const rec::Json& identity);
    // The signed-in session is the one this run serves and the queued sale is its shop's.
    bool sessionHolds(const rec::Json& payload) const;
    // The session this run serves ended (signed out, or another user or shop signed in).
    bool sessionEnded() const;
    UnsettledWrites& record() const;
    UnsettledWriteChecker* checker() const;
    // Settles the write on the sale's target, if any, as this uploader found it.
    void settleHeld(const QString& saleKey, WriteOutcome outcome);
    void settleOwn(qint64 id, WriteOutcome outcome);
    // The write held on the sale in the record (not sent by a request running now).
    std::optional<UnsettledWrite> heldWrite(const QString& saleKey) const;
    bool hasRowsNotHeld() const;
    QCoro::Task<> confirmRow(const Row& row, const QString& saleKey, std::optional<SaleHistoryModel> sale,
                             QString saleId, std::optional<QString> serverDate);
    QCoro::Task<> removeRow(const Row& row);
    // Takes the legacy rows confirmed in this pass out of the stored list.
    QCoro::Task<> dropConfirmedLegacyRows();
    QCoro::Task<> refreshConnectivity();
    std::vector<rec::Json> queueRows() const;
    bool online() const;
    void step(Step point);
    void setUploading(bool uploading);
    void planRetry();
    void cancelRetry();

    Parts m_parts;
    StepHook m_stepHook;
    bool m_uploading = false;
    bool m_retry = false;
    // Sales seen confirmed by this process (the send log keeps them across restarts; this keeps
    // them when the log cannot be written).
    QSet<QString> m_confirmedKeys;
    // Sales the record's look-up found absent once their settle time had passed: not recorded.
    QSet<QString> m_knownNotDone;
    // The signed-in session's scope the current run (or single upload) serves.
    quint64 m_scope = 0;
    // True while this uploader settles a write itself (its own settled signal starts no run).
    bool m_ownSettle = false;
    // The targets of the sales this uploader is sending through the pipeline: their settling is
    // acted on by the send itself.
    QSet<QString> m_sendingTargets;
    // The backend's own id for a sale, when an answer named one that could not be looked up: the
    // next look-up asks for it first (the backend may hold the sale under it alone).
    QHash<QString, QString> m_serverIds;
    // The sales the backend refused, by sale key, with the fingerprint of the sale refused: they
    // wait for a new cause (the merchant's retry, a changed sale).
    QHash<QString, QString> m_refused;
    // Legacy rows confirmed in the current pass, by index in m_legacyRows.
    std::vector<rec::Json> m_legacyRows;
    std::vector<size_t> m_confirmedLegacy;
    std::unique_ptr<PeriodicTimer> _uploadRetryTimer;
    quint64 m_retryGeneration = 0;
};
