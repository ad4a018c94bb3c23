/*
 * Each check ends the attempt with its own result, and the global session, branding colour and
 * unauthorized flag change only after all of them pass. Storage is erased only on the expired
 * path, so the other failures leave the stored data for another try.
 */
#include "app/presentation/screens/auth/offline_sign_in.h"

#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/stored_credentials.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include <exception>

// Parameters are taken by value so the coroutine frame owns them across every co_await.
QCoro::Task<OfflineSignInResult> tryOfflineSignIn(QString login, QString password, OfflineDataManager offlineData)
{
    // Runs before the pair is compared, so a closed window erases the stored data even when the
    // typed pair is wrong.
    if (co_await offlineData.isOfflineSessionExpired()) {
        consoleLog(QStringLiteral("_tryOfflineLogin: offline session expired after 7 days — forcing re-login"));
        co_await StoredCredentials::remove();
        co_await LocalStorage(StorageKeys::authData).removeData();
        co_await offlineData.clearOfflineLoginTimestamp();
        co_return OfflineSignInResult::expired;
    }
    const std::optional<CredentialPair> stored = co_await StoredCredentials::read();
    if (!stored) {
        consoleLog(QStringLiteral("_tryOfflineLogin: no cached credentials"));
        co_return OfflineSignInResult::noCredentials;
    }
    // QString comparison is case-sensitive and nothing is trimmed: "Ana" does not match a stored
    // "ana".
    if (login != stored->login || password != stored->password) {
        consoleLog(QStringLiteral("_tryOfflineLogin: credentials mismatch"));
        co_return OfflineSignInResult::mismatch;
    }
    const QVariant authData = co_await LocalStorage(StorageKeys::authData).getData();
    // The type is tested first because toString() would also convert a number, turning 42 into
    // "42".
    if (authData.typeId() != QMetaType::QString || authData.toString().isEmpty()) {
        consoleLog(QStringLiteral("_tryOfflineLogin: no cached authData"));
        co_return OfflineSignInResult::noSession;
    }
    try {
        // Parsing finishes before replace() is called, so a parse error leaves the current session
        // in place.
        SignedInSession::instance().replace(ResultModel::fromJson(authData.toString()));
    } catch (const std::exception& error) {
        // The record's own errors name keys and kinds, never values.
        consoleLog(QStringLiteral("_tryOfflineLogin: error parsing cached authData: ") + QString::fromUtf8(error.what()));
        co_return OfflineSignInResult::unreadableSession;
    }
    // Must follow replace(), since signedInRecord() is dereferenced here without a check.
    appColorCubit().applyBrandingColor(signedInRecord()->beneficiaryBrandingColor);
    unauthorized().setValue(false);
    consoleLog(QStringLiteral("_tryOfflineLogin: SUCCESS — navigating to HomeDecider"));
    co_return OfflineSignInResult::signedIn;
}
