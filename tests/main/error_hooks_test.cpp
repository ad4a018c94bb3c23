/*
 * Feeds exceptions to the two error hooks and checks which log lines result. Both treat the code
 * BT_NOT_CONNECTED as harmless, and the platform hook's return value decides whether default
 * reporting follows. The second test takes the full path, from a task nobody awaits to the
 * installed hook.
 */
#include "app/main/error_hooks.h"

#include "app/utils/platform_exception.h"
#include "app/utils/unawaited.h"
#include "support/log_capture.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {


// The co_return is never reached, but it makes this a coroutine: the exception is then kept in the
// task instead of being thrown at the caller.
QCoro::Task<> failing(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

} // namespace

TEST(ErrorHooksTest, ABluetoothPrinterThatIsNotConnectedIsOnlyLoggedByBothHooks)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool bluetooth;
    };
    // The second row has the right exception type with another code, so the type alone must not be
    // enough.
    const Case cases[] = {
        {"bluetooth", std::make_exception_ptr(PlatformException(QStringLiteral("BT_NOT_CONNECTED"), QStringLiteral("no link"))), true},
        {"other platform code", std::make_exception_ptr(PlatformException(QStringLiteral("PRINTER_BUSY"))), false},
        {"plain error", std::make_exception_ptr(std::runtime_error("boom")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBtNotConnectedError(c.error), c.bluetooth);

        LogCapture log;
        frameworkErrorHook(c.error);
        EXPECT_EQ(log.contains(QStringLiteral("APP: [BT] Ignored non-fatal exception: ")), c.bluetooth);
        EXPECT_EQ(log.contains(QStringLiteral("APP: [FrameworkError] ")), !c.bluetooth);
        // An ordinary error writes a second line after its heading; the ignored one stays at a
        // single line.
        EXPECT_EQ(log.lines().size(), c.bluetooth ? 1 : 2) << log.all().toStdString();

        log.clear();
        EXPECT_EQ(platformErrorHook(c.error), c.bluetooth) << "handled only when it is the Bluetooth case";
        EXPECT_EQ(log.contains(QStringLiteral("APP: [BT] Ignored non-fatal zone error: ")), c.bluetooth);
        EXPECT_EQ(log.contains(QStringLiteral("APP: [ZoneError] ")), !c.bluetooth);
    }
}

TEST(ErrorHooksTest, AnExceptionEscapingAnUnawaitedTaskReachesThePlatformHook)
{
    installErrorHooks(nullptr);
    LogCapture log;
    unawaited(failing(std::make_exception_ptr(std::runtime_error("lost write"))));
    EXPECT_TRUE(log.contains(QStringLiteral("APP: [ZoneError] lost write")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unhandled asynchronous error: lost write"))) << "the default reporting follows";

    log.clear();
    // Here the hook returns true, which stops the default report that the runtime error above
    // still received.
    unawaited(failing(std::make_exception_ptr(PlatformException(QStringLiteral("BT_NOT_CONNECTED")))));
    EXPECT_TRUE(log.contains(QStringLiteral("[BT] Ignored non-fatal zone error")));
    EXPECT_FALSE(log.contains(QStringLiteral("Unhandled asynchronous error")));
}
