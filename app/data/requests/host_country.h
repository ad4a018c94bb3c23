#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// The country whose backend host every request goes to ("tg" in https://tg.<domain>/api/...),
// kept and changed here only. Start-up takes the code stored at the last run; the country
// look-ups of sign-in and sign-up adopt the code they resolve, which is stored under
// "countryCode" for the next start. The request frame refuses to send to a code that is not two
// letters (CountryCode::validated).
namespace HostCountry {

// The code requests go to now, as it was given (lower case when it was resolved); empty until
// one is known.
const QString& code();
// Requests go to `code` from now on; nothing is stored (the code read at start-up).
void use(const QString& code);
// Requests go to `code` from now on, and it is stored for the next start: done once stored.
QCoro::Task<> adopt(QString code);

} // namespace HostCountry
