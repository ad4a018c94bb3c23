/*
 * Checks two small functions that settle what a sign-in sends about the device: its serial number
 * and its model code. The serial test works on process-wide settings, so it puts them back at the
 * end, while the model test only passes maps in.
 */
#include "app/presentation/screens/auth/device_model_code.h"
#include "app/presentation/screens/auth/sign_in_serial.h"
#include "app/config/app_settings.h"
#include "app/data/server_settings.h"

#include <gtest/gtest.h>

TEST(SignInSerial, OnlyTheExactDemoCredentialSendsTheDemoSerial)
{
    // Kept for the last line, since AppSettings is shared with the other tests in this process.
    const AppSettings before = AppSettings::current();
    AppSettings configured = before;
    configured.demoLogin = QStringLiteral("Q417");
    configured.demoPassword = QStringLiteral("605213");
    configured.demoSerialNumber = QStringLiteral("QXWVZTR");
    AppSettings::setCurrent(configured);
    // Runs after setCurrent, so that the server settings pick up the demo values just configured.
    ServerSettings::instance().takeConfiguredDemo();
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

    // A demo credential without its serial is no demo credential: the settings list switched on a
    // serial the configuration does not have.
    configured.demoSerialNumber.reset();
    AppSettings::setCurrent(configured);
    ServerSettings::instance().store({.demoSerialNumber = true});
    EXPECT_EQ(signInSerial("Q417", "605213", "DEVICE-1"), "DEVICE-1");
    ServerSettings::instance().clear();
    AppSettings::setCurrent(before);
}

TEST(DeviceModelCode, TakesTheFirstEntryTheDeviceInformationGives)
{
    struct Case {
        std::optional<QVariantMap> info;
        const char* code;
    };
    // An empty value is skipped like a missing one. The rows put "model" before "computerName",
    // "computerName" and "deviceName" before "name", and "name" before "productName"; with nothing
    // usable the code is "windows".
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
