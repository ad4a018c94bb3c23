#pragma once

#include <qcoro/qcorotask.h>

// Makes sure the country that picks the backend host is known before a screen's first request.
// With a usable code in HostCountry nothing is asked. Otherwise the detected country is
// taken, lower-cased, or "tg" when none is detected; the code is stored under "countryCode".
// Gives whether HostCountry's code names a usable backend host afterwards.
QCoro::Task<bool> ensureCountryCode();
