#pragma once

#include <QString>

// The serial number sent with a sign-in: the configured demo serial when the demo login and
// password are typed exactly (letter case included) and all three demo values are set; the
// device's own serial in every other case.
QString signInSerial(const QString& login, const QString& password, const QString& deviceSerial);
