#include "app/presentation/screens/auth/device_model_code.h"
#include "app/presentation/screens/auth/sign_in_serial.h"
#include "app/utils/globals.h"

#include <gtest/gtest.h>

TEST(SignInSerial, OnlyTheExactDemoCredentialSendsTheDemoSerial)
{
    demoLogin = QStringLiteral("Q417");
    demoPassword = QStringLiteral("605213");
    demoSerialNumber = QStringLiteral("QXWVZTR");
    struct Case {
        const char* login;
        const char* password;
        const char* serial;
    };
    const Case cases[] = {
        {"Q417", "605213", "QXWVZTR"},
        {"q417", "605213", "DEVICE-1"}, // letter case counts
        {"Q417", "605214", "DEVICE-1"},
        {"awa", "605213", "DEVICE-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signInSerial(c.login, c.password, "DEVICE-1").toStdString(), c.serial) << c.login << " " << c.password;

    demoSerialNumber.reset(); // a demo credential without its serial is no demo credential
    EXPECT_EQ(signInSerial("Q417", "605213", "DEVICE-1"), "DEVICE-1");
    demoLogin.reset();
    demoPassword.reset();
}

TEST(DeviceModelCode, TakesTheFirstEntryTheDeviceInformationGives)
{
    struct Case {
        std::optional<QVariantMap> info;
        const char* code;
    };
    const Case cases[] = {
        {std::nullopt, "windows"},
        {QVariantMap{}, "windows"},
        {QVariantMap{{"model", "A920"}, {"computerName", "CAISSE-1"}}, "A920"},
        {QVariantMap{{"model", ""}, {"computerName", "CAISSE-1"}, {"name", "host"}}, "CAISSE-1"},
        {QVariantMap{{"name", "host"}, {"productName", "P"}}, "host"},
        {QVariantMap{{"deviceName", "Tab"}, {"name", "host"}}, "Tab"},
        {QVariantMap{{"manufacturer", "Landi"}}, "Landi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceModelCode(c.info).toStdString(), c.code) << c.code;
}
