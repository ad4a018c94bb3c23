#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The rules the customer forms share (creation sheet and editing screen): phone and e-mail
// checks, the phone as it is sent, and the two date forms.
namespace CustomerFormRules {

// "+" kept as typed (trimmed); otherwise one leading "0" dropped and "+228" put in front. Blanks,
// hyphens and brackets inside the number are kept.
QString normalizedPhone(const QString& typed);
// Required (counting the trimmed text), then an optional "+" followed by digits, blanks, hyphens
// and brackets only.
std::optional<QString> checkPhone(const QString& typed);
// Whether text is an address of the form name@domain.tld, the last part 2 to 10 characters.
bool isEmail(const QString& text);
// The creation sheet's e-mail: blank passes, else the text as typed must be an address.
std::optional<QString> checkOptionalEmail(const QString& typed);
// The editing screen's e-mail: required, then the trimmed text must be an address.
std::optional<QString> checkRequiredEmail(const QString& typed);
QString invalidEmail();

// The day as the screens show days (05/03/1990 in French, 3/5/1990 in English); 1990-03-05 in
// requests.
QString shownDate(const QDate& date);
QString sentDate(const QDate& date);

// The genders the creation sheet offers, shown text and code sent.
const std::vector<std::pair<QString, QString>>& genders();
// The ten nationalities the creation sheet offers, as (country code, name), in order.
const std::vector<std::pair<QString, QString>>& nationalities();

} // namespace CustomerFormRules
