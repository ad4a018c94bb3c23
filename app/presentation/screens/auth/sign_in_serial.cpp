/*
 * Returns what demoSerialFor gives for these credentials, or deviceSerial when it gives nothing.
 */
#include "app/presentation/screens/auth/sign_in_serial.h"

#include "app/data/server_settings.h"

QString signInSerial(const QString& login, const QString& password, const QString& deviceSerial)
{
    return ServerSettings::instance().demoSerialFor(login, password).value_or(deviceSerial);
}
