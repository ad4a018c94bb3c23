#include "app/data/local_storage.h"

#include "app/data/preference_store.h"

#include <QDebug>

#include <exception>

QCoro::Task<QVariant> LocalStorage::getData() const
{
    try {
        co_return PreferenceStore::instance().value(key).value_or(QVariant());
    } catch (const std::exception& error) {
        qWarning().noquote() << "GET DATA FROM STORAGE: " + QString::fromUtf8(error.what());
        co_return QVariant();
    }
}

QCoro::Task<bool> LocalStorage::setData(const QVariant& value) const
{
    try {
        PreferenceStore::instance().setValue(key, value);
        co_return true;
    } catch (const std::exception& error) {
        // The value itself is never logged: it may be a password or a token.
        qWarning().noquote() << "ERROR ADD DATA TO STORAGE: " + QString::fromUtf8(error.what()) + "\n" + key;
    }
    co_return false;
}

QCoro::Task<bool> LocalStorage::removeData() const
{
    try {
        PreferenceStore::instance().remove(key);
        co_return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "ERROR REMOVE DATA FROM STORAGE: " + QString::fromUtf8(error.what()) + "\n" + key;
    }
    co_return false;
}
