/*
 * Runs the start-up as one coroutine: memory bounds, cloud messaging, notifications, console and
 * error hooks, then the stored preferences, from which the global flags and the session are set
 * before the root view is built. The order matters: isAuth is set before restoreSession(), which
 * reads it and may take it back, and RootView reads both flags in its constructor. Messaging and
 * the preference reads each have a time limit, and running out of time leads to a warning and a
 * default, not to a stopped start.
 */
#include "app/main/app_startup.h"

#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/requests/host_country.h"
#include "app/main/app_host.h"
#include "app/main/error_hooks.h"
#include "app/main/root_view.h"
#include "app/main/platform_extensions.h"
#include "app/main/root_holders.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/services/printing/print_notice.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"
#include "platform/console.h"

#include <array>

namespace {

using StartupReads = std::array<QVariant, 3>; // isFirstLaunch, authData, countryCode

// read is taken by value so that the coroutine frame owns the callable across the suspensions.
QCoro::Task<StartupReads> readStartupPreferences(std::function<QCoro::Task<QVariant>(const QString&)> read)
{
    // All three are asked at once; each answer is then collected.
    QCoro::Task<QVariant> firstLaunch = read(QString::fromLatin1(StorageKeys::isFirstLaunch));
    QCoro::Task<QVariant> authData = read(QString::fromLatin1(StorageKeys::authData));
    QCoro::Task<QVariant> countryCode = read(QString::fromLatin1(StorageKeys::countryCode));
    StartupReads reads;
    // QCoro tasks start running when they are called, so the whole wait is about as long as the
    // slowest read, not the sum of the three.
    reads[0] = co_await std::move(firstLaunch);
    reads[1] = co_await std::move(authData);
    reads[2] = co_await std::move(countryCode);
    co_return reads;
}

// Compares the stored type itself, because toString() would also turn a number or a bool into
// text. An invalid variant is not text either.
bool isText(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

// A missing or non-text value becomes an empty string: a stored number 237 gives "" and not "237".
QString textOrEmpty(const QVariant& value)
{
    return isText(value) ? value.toString() : QString();
}

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A std::exception, a returned error text and a passed time limit all end in the same warning, and
// start-up goes on without push.
QCoro::Task<> initializeCloudMessagingStep(StartupEnvironment& environment)
{
    if (!environment.initializeCloudMessaging)
        co_return;
    if (environment.cloudMessagingPresent && !environment.cloudMessagingPresent()) {
        // A PC has no messaging service: nothing is wrong, there is only no push.
        qCInfo(appLog).noquote() << QStringLiteral("Cloud messaging: no messaging service on this system; no push "
                                                   "notification arrives (new orders are found by the order lists' polls)");
        co_return;
    }
    // The outer optional is empty when the time limit passed; the inner one is empty on success
    // and holds the error text on failure.
    std::optional<std::optional<QString>> outcome;
    try {
        outcome = co_await withTimeLimit(environment.initializeCloudMessaging(), kCloudMessagingTimeLimit, *environment.clock);
    } catch (const std::exception& error) {
        // The explicit std::optional<QString> makes the text the inner value, so a thrown error is
        // reported just like a returned one.
        outcome = std::optional<QString>(QString::fromUtf8(error.what()));
    }
    if (outcome && !*outcome) {
        qCInfo(appLog).noquote() << QStringLiteral("✅ Firebase initialisé avec succès");
        co_return;
    }
    // The double dereference is valid because the success case, the one with an empty inner value,
    // has already returned.
    const QString reason = outcome ? **outcome : QStringLiteral("TimeoutException after 0:00:12.000000: Future not completed");
    qCWarning(appLog).noquote() << QStringLiteral("⚠️ Firebase init timeout/erreur: ") + reason;
}

// Supplies the failure as a finished task, so that the initialiser lambda, itself no coroutine,
// can return a task on both of its paths.
QCoro::Task<std::optional<QString>> cloudCoreNotRegistered()
{
    co_return QStringLiteral("[core/not-registered] the host registered no cloud-messaging core");
}

// An empty std::function is skipped because calling it would throw std::bad_function_call. An
// exception from the service itself is not caught here and reaches the awaiting caller.
QCoro::Task<> runService(const std::function<QCoro::Task<>()>& service)
{
    if (service)
        co_await service();
}

// Restores the session record and the branding colour from the stored "authData".
void restoreSession(const QVariant& stored)
{
    // runStartup() has computed isAuth from this same value, so true means that stored is a
    // non-empty text.
    if (isAuth) {
        try {
            // The session is replaced before the colour is applied, since the colour is read from
            // the signed-in record.
            SignedInSession::instance().replace(ResultModel::fromJson(stored.toString()));
            appColorCubit().applyBrandingColor(signedInRecord()->beneficiaryBrandingColor);
        } catch (const std::exception& error) {
            // The error names the fault and its place, never the stored text (it holds a token).
            qCWarning(appLog).noquote() << QStringLiteral("Error parsing authData: ") + QString::fromUtf8(error.what());
            // Flag, session and stored copy are given up together. The session is emptied too
            // because the failure may come after replace() has taken the record.
            isAuth = false;
            SignedInSession::instance().replace(std::nullopt);
            unawaited(LocalStorage(StorageKeys::authData).removeData());
        }
    } else if (stored.isValid() && !isText(stored)) {
        // A valid value that is not text cannot be a session record and is removed; an absent
        // value or an empty text is left as it is.
        unawaited(LocalStorage(StorageKeys::authData).removeData());
    }
}

} // namespace

StartupEnvironment StartupEnvironment::standard(AppHost* host)
{
    StartupEnvironment environment;
    environment.host = host;
    environment.readPreference = [](const QString& key) { return LocalStorage(key).getData(); };
    environment.initializeCloudMessaging = []() -> QCoro::Task<std::optional<QString>> {
        // The registry is looked up when the initialiser runs, not when the environment is built,
        // so the host's registry has to be in use by then.
        if (!platformExtensions().contains(platform::ExtensionKind::CloudMessagingCore))
            return cloudCoreNotRegistered();
        return platform::cloudMessaging().initialize(AppSettings::current().cloudMessaging);
    };
    environment.cloudMessagingPresent = [] { return platform::cloudMessaging().isPresent(); };
    environment.setConsoleUtf8 = platform::setConsoleUtf8;
    environment.services = AppServices::standard();
    // Printing reports its outcomes as short messages over the page that asked for the print.
    print_notice::setPresenter([](QWidget* context, const QString& text) { snackBar(context, text); });
    return environment;
}

// environment is taken by value so that it lives in the coroutine frame; the messaging step holds
// only a reference to it while suspended.
QCoro::Task<RootView*> runStartup(StartupEnvironment environment)
{
    // The allocator, the image cache and the pixmap cache.
    applyMemorySettings();

    co_await initializeCloudMessagingStep(environment);
    co_await runService(environment.services.initializeNotificationService);

    if (environment.setConsoleUtf8) {
        if (const std::optional<QString> error = environment.setConsoleUtf8())
            qCWarning(appLog).noquote() << QStringLiteral("Could not set console encoding: ") + *error;
    }

    // HTTP clients: Qt's standard client verifies server certificates the ordinary way, so
    // there is nothing to install (and loading the TLS back end here would only delay the
    // first frame).
    installErrorHooks(environment.host);

    std::optional<StartupReads> reads =
        co_await withTimeLimit(readStartupPreferences(environment.readPreference), kStartupPreferencesTimeLimit, *environment.clock);
    if (!reads) {
        qCWarning(appLog).noquote() << QStringLiteral("⚠️ Startup LocalStorage timeout, fallback defaults");
        // These values look like a first start: signed out and without a country. Because authData
        // is invalid here, restoreSession() removes nothing, and the stored record is still there
        // for the next start.
        reads = StartupReads{QVariant(true), QVariant(), QVariant(QString())};
    }
    const auto& [firstLaunch, authData, countryCode] = *reads;

    // Anything other than a stored bool, such as no value at all, counts as a first launch.
    isFirstLaunch = firstLaunch.metaType().id() == QMetaType::Bool ? firstLaunch.toBool() : true;
    isAuth = isText(authData) && !authData.toString().isEmpty();
    SignedInSession::instance().replace(std::nullopt);
    qCInfo(appLog).noquote() << QStringLiteral("MyApp build: isAuth=") + trueFalse(isAuth)
                                    + QStringLiteral(", isFirstLaunch=") + trueFalse(isFirstLaunch);
    restoreSession(authData);
    HostCountry::use(textOrEmpty(countryCode));

    co_await runService(environment.services.hydrateBarcodeScannerPresence);

    // The registry is made without a parent; RootView takes it as its child and deletes it. The
    // holders must be registered first, since the RootView constructor already asks for colour,
    // theme and language.
    auto* registry = new RootRegistry;
    registerRootHolders(*registry);
    co_return new RootView(registry, environment.services);
}
