#include "app/presentation/state/automatic_cash_register_provider.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"

#include <QDebug>

#include <exception>

AutomaticCashRegisterProvider::AutomaticCashRegisterProvider(UpdateOnBackend updateOnBackend, QObject* parent)
    : QObject(parent)
    , m_updateOnBackend(std::move(updateOnBackend))
{
    initialize(currentAuth && currentAuth->isAutomaticCashRegister.value_or(false));
}

void AutomaticCashRegisterProvider::initialize(bool value)
{
    m_isAutomaticCashRegister = value;
    emit changed();
}

std::function<bool()> AutomaticCashRegisterProvider::beforeRead() const
{
    if (m_changesRunning > 0)
        return [] { return false; };
    return [started = m_changesStarted, seen = *m_changesStarted] { return *started == seen; };
}

QCoro::Task<bool> AutomaticCashRegisterProvider::updateAutomaticCashRegister(bool value)
{
    ++*m_changesStarted;
    ++m_changesRunning;
    emit changed();
    bool accepted = false;
    try {
        accepted = co_await m_updateOnBackend(value);
        if (accepted) {
            m_isAutomaticCashRegister = value;
            if (currentAuth) {
                currentAuth = currentAuth->copyWith({.isAutomaticCashRegister = value});
                const QString stored = currentAuth->toJson();
                co_await LocalStorage(StorageKeys::authData).setData(stored);
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
        accepted = false;
    }
    --m_changesRunning;
    emit changed();
    co_return accepted;
}
