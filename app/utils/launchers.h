#pragma once

#include "platform/url_launcher.h"

#include <QString>

#include <qcoro/qcorotask.h>

// Opens a web address (http or https only) in the outside application the OS gives it. Throws
// std::runtime_error ("Could not launch <address>") when the address is not a web address (the
// refusal is logged) or when nothing opens it.
QCoro::Task<> openUrl(QString url, platform::UrlLauncher& launcher = platform::UrlLauncher::system());

// Starts a call to `number` through its "tel:" address. Throws std::runtime_error ("Could not
// launch tel:<number>") when the number holds anything but digits, spaces and + - . ( ) * #,
// or when no application opens the address.
QCoro::Task<> makingPhoneCall(QString number, platform::UrlLauncher& launcher = platform::UrlLauncher::system());
