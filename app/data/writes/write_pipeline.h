#pragma once

// The one way a write that moves money, goods, an order, a ticket, a register session or a
// catalogue record is sent. The pipeline alone decides its outcome; screens never read a write's
// reply themselves.
//
//   // The kind's file builds its order: its kind, target, identity and request.
//   WriteOrder order = OrderActionWrite::order(OrderAction::accept, orderId);
//   const WriteResult result = co_await WritePipeline::instance().send(std::move(order));
//   switch (result.outcome) { ... }
//
// A kind is declared in one file of its own; adding one is that file, a line in the table of
// write_kinds.cpp and a row in the table of tests/data/writes/write_pipeline_test.cpp (see
// write_kinds.h).
//
// In order:
//   1. nothing is sent while another write is recorded on the target (held), unless the merchant
//      chose to send this one beside it (alongside);
//   2. the kind's evidence is read from the backend (and the backend's clock when the kind is
//      dated by it); when it cannot be read nothing is sent (notSent: the backend cannot be
//      reached, nothing moved);
//   3. the write is entered in the record of unsettled writes (notRecorded when the device cannot
//      keep it: nothing is sent);
//   4. it is sent within its time limit and its reply judged (write_reply.h): done, refused (with
//      the backend's words), notSent, or unknown;
//   5. an unknown write is looked up at once a few times (joining the background checker's
//      look-up of it, never beside it); still unknown, it is left to the checker, which settles it
//      later or, past its settle time, leaves it to the merchant.
// Every screen showing the target follows UnsettledWrites::settled, whoever settled the write.
//
// UI thread only.

#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_reply.h"
#include "app/utils/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

struct WriteOrder {
    QString kind;
    QString target;
    rec::Json identity = rec::Json::object();
    // Sends the request; gets the identity as entered (with its evidence).
    std::function<QCoro::Task<SentWrite>(rec::Json identity)> send;
    // The merchant chose to send it while another write on the target is being checked.
    bool alongside = false;
    // Look up at once when the reply tells nothing (false: leave it to the background checker).
    bool lookUpAtOnce = true;
};

struct WriteResult {
    enum class Outcome {
        done,        // the backend holds it (its answer or a look-up says so)
        refused,     // the backend refused it: reason holds its words
        notSent,     // nothing reached the backend
        notDone,     // the backend does not hold it: a look-up said so once the settle time had
                     // passed, or the merchant did
        unknown,     // nothing tells yet: the write stays recorded, its target held
        held,        // nothing sent: another write on the target is being checked (write)
        notRecorded, // nothing sent: the device could not keep the write (disk full...)
    };

    Outcome outcome = Outcome::unknown;
    rec::Json record;                    // done: what the backend holds, when known
    QString reason;                      // refused: the backend's words; notRecorded: the error
    // unknown: this write; held: the one being checked; done by a look-up: this write (its follow-up,
    // kept in the record, is its sender's to mark shown: UnsettledWrites::followedUp)
    std::optional<UnsettledWrite> write;
    bool foundByLookUp = false;          // done by a look-up, not by the reply
    bool diskFull = false;               // notRecorded: no room was left on the disk

    bool isDone() const { return outcome == Outcome::done; }
    // Nothing moved: the action may be offered again.
    bool nothingMoved() const
    {
        return outcome == Outcome::refused || outcome == Outcome::notSent || outcome == Outcome::notDone
            || outcome == Outcome::notRecorded;
    }
};

// A way to send a write: the pipeline's own send, or a screen's that holds and follows the write it
// sends (WriteAction::sender). A state holder that sends a write for a screen takes one.
using WriteSender = std::function<QCoro::Task<WriteResult>(WriteOrder)>;

class WritePipeline : public QObject {
    Q_OBJECT
public:
    // The pipeline of the process, over the record, the checker and the system clock.
    static WritePipeline& instance();

    WritePipeline(UnsettledWrites& record, UnsettledWriteChecker& checker, Clock& clock, QObject* parent = nullptr);

    UnsettledWrites& record() const { return m_record; }
    UnsettledWriteChecker& checker() const { return m_checker; }

    QCoro::Task<WriteResult> send(WriteOrder order);
    // The one way a state holder sends a write for a screen: through `send` when the screen gave
    // one (it holds and follows the write), else through the pipeline of the process.
    static QCoro::Task<WriteResult> sendThrough(WriteSender send, WriteOrder order);

    // A read whose reply tells the backend's clock, made before a write dated by the backend when
    // no recent reply told it (a light read of the application's).
    using ClockRead = std::function<QCoro::Task<>()>;
    void setClockRead(ClockRead read) { m_clockRead = std::move(read); }

    // The longest a write's request is waited for, past its own time limit.
    static constexpr std::chrono::milliseconds kGuardMargin{5000};

private:
    QCoro::Task<std::optional<rec::Json>> evidenceFor(const WriteKind& kind, rec::Json identity);

    UnsettledWrites& m_record;
    UnsettledWriteChecker& m_checker;
    Clock& m_clock;
    ClockRead m_clockRead;
};
