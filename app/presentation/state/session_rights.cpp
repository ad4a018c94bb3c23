/*
 * Reads the signed-in user's rights again, puts them in the session record and then stores that
 * record, so the running session has them before the write to storage ends.
 */
#include "app/presentation/state/session_rights.h"

#include "app/data/local_storage.h"
#include "app/data/requests/account_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

namespace SessionRights {

QCoro::Task<std::optional<QStringList>> refresh()
{
    const quint64 scope = SignedInSession::instance().scope();
    const std::optional<MobilePermissions> read = co_await AccountRequests::refreshMobilePermissions();
    if (!read)
        co_return std::nullopt;
    // The user may have signed out, or another signed in, during the await: without these checks
    // the copy below could dereference a missing record or give one session the rights of another.
    if (SignedInSession::instance().scope() != scope || !signedInRecord()) {
        developerLog(QStringLiteral("refreshMobilePermissions: session changed since the request, reply dropped"));
        co_return std::nullopt;
    }
    const ResultModel updated = signedInRecord()->copyWith({.permissions = read->permissions, .erpModules = read->modules});
    SignedInSession::instance().update(updated);
    const QVariant stored = updated.toJson();
    co_await LocalStorage(StorageKeys::authData).setData(stored);
    const QStringList permissions = read->permissions;
    co_return permissions;
}

} // namespace SessionRights
