#pragma once

// How a list screen holds a list it reads from the backend, the same way for every list:
//
//  - one read at a time: a reload asked for while a read runs (a poll's tick, a tap, a pull, a
//    write that changed the list) is made once, after it, so that a silent backend neither piles
//    up reads nor shows an older read's late answer over a newer one;
//  - what was read stays when a later read fails, and the failure is told by its cause: no reply
//    (a time-out, a connection closed) or a reply that is no list (an error status, a body that
//    does not read);
//  - the loader shows only while nothing has been read: a poll never hides a known list.
//
// A list that the screen reads itself hands its read to KeptList<T>:
//
//   KeptList<TpeModel> m_tpes{[] { return CustomerRequests::readAllTpe(); }, this};
//   connect(&m_tpes, &KeptListState::changed, this, &Screen::showState);
//   m_tpes.reload();
//
// A list read through the request state machine, whose states may come from any screen's request,
// feeds KeptListState the states of its kind (readStarted, readGave, readFailed).

#include "app/data/requests/read_result.h"
#include "app/utils/unawaited.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KeptListState : public QObject {
    Q_OBJECT
public:
    // What the body of the screen shows: the loader (nothing read yet, a read runs), the failure
    // page with its retry (nothing read, the last read failed), or the list (empty or not; with a
    // "not refreshed" line when failure() is set).
    enum class Body { loading, failed, list };

    using QObject::QObject;

    Body body() const;
    bool isReading() const { return m_reading; }
    // A list has been read (it may be empty).
    bool hasList() const { return m_hasList; }
    // Why the last read gave no list; none when it gave one (or none has ended yet).
    std::optional<ReadFailure> failure() const { return m_failure; }

    // The steps of a read made elsewhere.
    void readStarted();
    void readGave();
    void readFailed(ReadFailure why);

signals:
    void changed();
    // A read has ended; gave tells whether it gave a list.
    void readEnded(bool gave);

private:
    bool m_reading = false;
    bool m_hasList = false;
    std::optional<ReadFailure> m_failure;
};

template <typename T>
class KeptList : public KeptListState {
public:
    using Read = std::function<QCoro::Task<ReadResult<std::vector<T>>>()>;

    KeptList(Read read, QObject* parent = nullptr) : KeptListState(parent), m_read(std::move(read)) {}

    // The list last read (empty before the first).
    const std::vector<T>& items() const { return m_items; }

    // Reads the list now, or once the read under way has ended.
    void reload()
    {
        if (isReading()) {
            m_again = true;
            return;
        }
        unawaited(readUntilNoneIsAsked());
    }

    // The same, waiting for a read asked for at this moment to end: true when it gave a list.
    // (A promise per wait, not a signal: two reads may end before a queued signal is delivered.)
    QCoro::Task<bool> reloaded()
    {
        QPointer<KeptListState> self(this);
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> ended = promise->future();
        m_waiting.push_back({m_started + 1, std::move(promise)}); // this read, or the one after the read under way
        reload();
        co_await ended;
        const bool gave = self && m_lastGave;
        co_return gave;
    }

private:
    struct Waiting {
        quint64 read;
        std::shared_ptr<QPromise<void>> promise;
    };

    QCoro::Task<> readUntilNoneIsAsked()
    {
        QPointer<KeptListState> self(this);
        do {
            m_again = false;
            ++m_started;
            readStarted();
            const Read read = m_read;
            ReadResult<std::vector<T>> result = co_await read();
            if (!self)
                co_return;
            ++m_ended;
            m_lastGave = result.value.has_value();
            if (result.value) {
                m_items = std::move(*result.value);
                readGave();
            } else {
                readFailed(result.failure);
            }
            releaseWaiting();
        } while (m_again);
    }

    void releaseWaiting()
    {
        const quint64 ended = m_ended;
        const auto done = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                                [ended](const Waiting& w) { return w.read > ended; });
        std::vector<Waiting> released(std::make_move_iterator(done), std::make_move_iterator(m_waiting.end()));
        m_waiting.erase(done, m_waiting.end());
        for (const Waiting& w : released)
            w.promise->finish();
    }

    Read m_read;
    std::vector<T> m_items;
    std::vector<Waiting> m_waiting;
    bool m_again = false;
    bool m_lastGave = false;
    quint64 m_started = 0;
    quint64 m_ended = 0;
};
