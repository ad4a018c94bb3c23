/*
 * Sorts escaped exceptions into an unconnected Bluetooth printer, logged at info level, and all
 * others, logged as warnings. Both hooks first turn the exception into text and then let
 * isBtNotConnectedError() choose.
 */
#include "app/main/error_hooks.h"

#include "app/main/app_host.h"
#include "app/utils/app_log.h"
#include "app/utils/error_text.h"
#include "app/utils/platform_exception.h"
#include "app/utils/unawaited.h"

#include <QDebug>

bool isBtNotConnectedError(std::exception_ptr error)
{
    // std::rethrow_exception requires a non-null pointer, so an empty one is answered beforehand.
    if (!error)
        return false;
    // An exception_ptr reveals its type only by being thrown again; the catch-all keeps that throw
    // inside this function.
    try {
        std::rethrow_exception(error);
    } catch (const PlatformException& exception) {
        return exception.code == QLatin1String("BT_NOT_CONNECTED");
    } catch (...) {
        return false;
    }
}

void frameworkErrorHook(std::exception_ptr error)
{
    const QString text = errorText(error);
    if (isBtNotConnectedError(error)) {
        qCInfo(appLog).noquote() << "[BT] Ignored non-fatal exception: " + text;
        return;
    }
    // The default presentation: the error on the console, no report.
    qCritical().noquote() << "Exception caught by an event handler: " + text;
    qCWarning(appLog).noquote() << "[FrameworkError] " + text;
}

bool platformErrorHook(std::exception_ptr error)
{
    const QString text = errorText(error);
    if (isBtNotConnectedError(error)) {
        qCInfo(appLog).noquote() << "[BT] Ignored non-fatal zone error: " + text;
        return true;
    }
    qCWarning(appLog).noquote() << "[ZoneError] " + text;
    return false;
}

void installErrorHooks(AppHost* host)
{
    // Without a host only the handler for unawaited tasks is set.
    if (host)
        host->setFrameworkErrorHook(frameworkErrorHook);
    setAsyncErrorHandler(platformErrorHook);
}
