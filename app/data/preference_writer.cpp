#include "app/data/preference_writer.h"

#include "app/data/preference_store.h"

#include <QCoreApplication>
#include <QDebug>

#include <qcoro/qcorosignal.h>

#include <exception>

namespace {

void logFailure(bool removal, const QString& error, const QString& key)
{
    // The value itself is never logged: it may be a password or a token.
    const QString prefix = removal ? QStringLiteral("ERROR REMOVE DATA FROM STORAGE: ")
                                   : QStringLiteral("ERROR ADD DATA TO STORAGE: ");
    qWarning().noquote() << prefix + error + QStringLiteral("\n") + key;
}

} // namespace

PreferenceWriter& PreferenceWriter::instance()
{
    // Never destroyed: the worker stays until the process ends; the queue is written out when
    // the application object goes (below) and by waitUntilIdle().
    static PreferenceWriter* writer = [] {
        auto* made = new PreferenceWriter();
        qAddPostRoutine([] { PreferenceWriter::instance().waitUntilIdle(); });
        return made;
    }();
    return *writer;
}

PreferenceWriter::PreferenceWriter()
    : m_worker([this] { run(); })
{
}

std::optional<std::optional<QVariant>> PreferenceWriter::pending(const QString& key) const
{
    const auto it = m_pending.constFind(key);
    if (it == m_pending.constEnd())
        return std::nullopt;
    return it->value;
}

std::optional<QVariant> PreferenceWriter::stored(const QString& key)
{
    // A plain value is read from memory at once, even while the worker writes the file;
    // unsealing a protected one waits for the store.
    if (!PreferenceStore::isProtectedKey(key))
        return PreferenceStore::instance().plainValue(key);
    std::lock_guard lock(m_storeMutex);
    return PreferenceStore::instance().value(key);
}

QCoro::Task<bool> PreferenceWriter::set(const QString& key, const QVariant& value)
{
    QVariant normal;
    try {
        normal = PreferenceStore::storedForm(value);
    } catch (const std::exception& error) {
        logFailure(false, QString::fromUtf8(error.what()), key);
        co_return false;
    }
    co_return co_await enqueue(key, std::move(normal));
}

QCoro::Task<bool> PreferenceWriter::remove(const QString& key)
{
    return enqueue(key, std::nullopt);
}

QCoro::Task<bool> PreferenceWriter::enqueue(const QString& key, std::optional<QVariant> value)
{
    Job job{++m_nextSequence, key, value, std::make_shared<PreferenceWriteDone>()};
    m_pending.insert(key, Pending{job.sequence, std::move(value)});
    const std::shared_ptr<PreferenceWriteDone> done = job.done;
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    if (!done->finished)
        co_await qCoro(done.get(), &PreferenceWriteDone::done);
    co_return done->ok;
}

void PreferenceWriter::waitUntilIdle()
{
    std::unique_lock lock(m_queueMutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    // Everything queued is in the store now; the completions still on their way find no entry.
    m_pending.clear();
}

void PreferenceWriter::run()
{
    for (;;) {
        std::deque<Job> batch;
        {
            std::unique_lock lock(m_queueMutex);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            batch.swap(m_queue);
            m_busy = true;
        }
        // Only the last change of each key in the batch is written; the earlier ones are done
        // when it is, with its outcome.
        QHash<QString, quint64> lastOfKey;
        for (const Job& job : batch)
            lastOfKey.insert(job.key, job.sequence);
        QHash<QString, QString> errorOfKey;
        for (const Job& job : batch) {
            if (lastOfKey.value(job.key) != job.sequence)
                continue;
            try {
                std::lock_guard lock(m_storeMutex);
                if (job.value)
                    PreferenceStore::instance().setValue(job.key, *job.value);
                else
                    PreferenceStore::instance().remove(job.key);
            } catch (const std::exception& failure) {
                errorOfKey.insert(job.key, QString::fromUtf8(failure.what()));
            }
        }
        std::vector<std::pair<const Job*, QString>> results;
        for (const Job& job : batch)
            results.emplace_back(&job, errorOfKey.value(job.key));
        for (const auto& [job, error] : results)
            QMetaObject::invokeMethod(&m_uiContext, [this, copy = *job, message = error] { finish(copy, message); },
                                      Qt::QueuedConnection);
        {
            std::lock_guard lock(m_queueMutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}

void PreferenceWriter::finish(const Job& job, const QString& error)
{
    const auto it = m_pending.find(job.key);
    if (it != m_pending.end() && it->sequence == job.sequence)
        m_pending.erase(it);
    if (!error.isEmpty())
        logFailure(!job.value, error, job.key);
    job.done->finish(error.isEmpty());
}
