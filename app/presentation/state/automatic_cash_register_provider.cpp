/*
 * Keeps one flag in step between memory, the signed-in record and the stored copy. Values come in
 * from the session record, from a backend read through take(), or from a change the backend
 * accepted. Two counters, raised when a change starts, let a slower read find out through
 * beforeRead() that its value is out of date.
 */
#include "app/presentation/state/automatic_cash_register_provider.h"

#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QDebug>

#include <exception>

namespace {

bool flagOfTheSignedInRecord()
{
    return signedInRecord() && signedInRecord()->isAutomaticCashRegister.value_or(false);
}

} // namespace

AutomaticCashRegisterProvider::AutomaticCashRegisterProvider(UpdateOnBackend updateOnBackend, QObject* parent)
    : QObject(parent)
    , m_updateOnBackend(std::move(updateOnBackend))
{
    initialize(flagOfTheSignedInRecord());
    // Another session's flag is its own.
    connect(&SignedInSession::instance(), &SignedInSession::scopeChanged, this, [this] { initialize(flagOfTheSignedInRecord()); });
}

void AutomaticCashRegisterProvider::initialize(bool value)
{
    m_isAutomaticCashRegister = value;
    emit changed();
}

void AutomaticCashRegisterProvider::take(bool value)
{
    initialize(value);
    unawaited(keep(value));
}

QCoro::Task<> AutomaticCashRegisterProvider::keep(bool value)
{
    if (!signedInRecord())
        co_return;
    const ResultModel updated = signedInRecord()->copyWith({.isAutomaticCashRegister = value});
    // An absent flag differs from false here, so a first false is written to the record too.
    if (signedInRecord()->isAutomaticCashRegister != std::optional<bool>(value))
        SignedInSession::instance().update(updated);
    const QString stored = updated.toJson();
    co_await LocalStorage(StorageKeys::authData).setData(stored);
}

std::function<bool()> AutomaticCashRegisterProvider::beforeRead() const
{
    if (m_changesRunning > 0)
        return [] { return false; };
    // The closure holds the shared counter, not the provider. Taken at 3, it answers true until
    // the next change makes the counter 4, and false from then on, even after that change has
    // ended.
    return [started = m_changesStarted, seen = *m_changesStarted] { return *started == seen; };
}

QCoro::Task<bool> AutomaticCashRegisterProvider::updateAutomaticCashRegister(bool value)
{
    // Counted before the request goes out, so that a read answered meanwhile is already turned
    // down.
    ++*m_changesStarted;
    ++m_changesRunning;
    emit changed();
    bool accepted = false;
    try {
        accepted = co_await m_updateOnBackend(value);
        if (accepted) {
            m_isAutomaticCashRegister = value;
            co_await keep(value);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
        accepted = false;
    }
    --m_changesRunning;
    emit changed();
    co_return accepted;
}
