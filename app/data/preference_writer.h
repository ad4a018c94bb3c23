#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Tells the caller of a queued change that it is on disk (or failed).
class PreferenceWriteDone : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    bool ok = true;
    void finish(bool succeeded)
    {
        ok = succeeded;
        finished = true;
        emit done();
    }

signals:
    void done();
};

// Writes the preference store behind the UI thread. A change is queued at once and visible to
// readers at once (pending()), then written by one worker thread, in the order the changes were
// made; a change of a key that a later queued change of the same key replaces is not written on
// its own. The caller's task completes on the UI thread once its change is on disk; a failure is
// logged there with the key (never the value) and the store keeps its previous value.
//
// Every access to the store goes through this writer (LocalStorage): the worker holds the store
// while it writes, so a read of a key without a queued change may wait for the write running.
class PreferenceWriter {
public:
    static PreferenceWriter& instance();

    // A queued change of the key not yet on disk: the value it will hold (none for a removal).
    std::optional<std::optional<QVariant>> pending(const QString& key) const;
    // The value in the store, read under the store's lock.
    std::optional<QVariant> stored(const QString& key);

    // Queues the value (refused at once, logged, when the store cannot hold its kind). True once
    // the change is on disk; false when it was refused or could not be written.
    QCoro::Task<bool> set(const QString& key, const QVariant& value);
    QCoro::Task<bool> remove(const QString& key);

    // Blocks until every queued change is written (program end, a store reopened elsewhere).
    void waitUntilIdle();

private:
    struct Job {
        quint64 sequence = 0;
        QString key;
        std::optional<QVariant> value; // none: remove the key
        std::shared_ptr<PreferenceWriteDone> done;
    };
    struct Pending {
        quint64 sequence = 0;
        std::optional<QVariant> value;
    };

    PreferenceWriter();
    QCoro::Task<bool> enqueue(const QString& key, std::optional<QVariant> value);
    void run();
    void finish(const Job& job, const QString& error);

    QObject m_uiContext; // completions are delivered on the thread that made the writer
    QHash<QString, Pending> m_pending; // UI thread only
    quint64 m_nextSequence = 0;

    std::mutex m_storeMutex;
    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    bool m_busy = false;
    std::thread m_worker;
};
