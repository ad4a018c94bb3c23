#include "app/presentation/screens/auth/sign_in_serial.h"

#include "app/utils/globals.h"

QString signInSerial(const QString& login, const QString& password, const QString& deviceSerial)
{
    if (demoLogin && demoPassword && demoSerialNumber && login == *demoLogin && password == *demoPassword)
        return *demoSerialNumber;
    return deviceSerial;
}
