/*
 * Keeps the pair as a two-text list under one LocalStorage key; reading and writing must agree on
 * that key and on the order, login first.
 */
#include "app/data/stored_credentials.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"

#include <QStringList>

namespace StoredCredentials {

QCoro::Task<std::optional<CredentialPair>> read()
{
    const QVariant stored = co_await LocalStorage(StorageKeys::credentials).getData();
    if (stored.typeId() != QMetaType::QStringList)
        co_return std::nullopt;
    const QStringList pair = stored.toStringList();
    // Also keeps pair.at(0) and pair.at(1) below within range.
    if (pair.size() != 2)
        co_return std::nullopt;
    CredentialPair found{pair.at(0), pair.at(1)};
    co_return found;
}

QCoro::Task<> write(CredentialPair pair)
{
    const QStringList stored{pair.login, pair.password};
    co_await LocalStorage(StorageKeys::credentials).setData(stored);
}

QCoro::Task<> remove()
{
    co_await LocalStorage(StorageKeys::credentials).removeData();
}

} // namespace StoredCredentials
