/*
 * Reads look at the writer's queued changes first and at its stored values second, while both
 * kinds of change go to that same PreferenceWriter. Handles built separately for one key therefore
 * see each other's changes.
 */
#include "app/data/local_storage.h"

#include "app/data/preference_writer.h"

#include <QDebug>

#include <exception>

QCoro::Task<QVariant> LocalStorage::getData() const
{
    try {
        PreferenceWriter& writer = PreferenceWriter::instance();
        // Two levels: the outer one says whether a change is queued at all, the inner one whether
        // that change carries a value. A queued change without a value reads as none here instead
        // of falling through to the older stored value.
        if (const auto queued = writer.pending(key))
            co_return queued->value_or(QVariant());
        co_return writer.stored(key).value_or(QVariant());
    } catch (const std::exception& error) {
        qWarning().noquote() << "GET DATA FROM STORAGE: " + QString::fromUtf8(error.what());
        co_return QVariant();
    }
}

QCoro::Task<bool> LocalStorage::setData(const QVariant& value) const
{
    co_return co_await PreferenceWriter::instance().set(key, value);
}

QCoro::Task<bool> LocalStorage::removeData() const
{
    co_return co_await PreferenceWriter::instance().remove(key);
}

void LocalStorage::waitForPendingWrites()
{
    PreferenceWriter::instance().waitUntilIdle();
}
