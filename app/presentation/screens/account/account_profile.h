#pragma once

#include "app/data/models/auth/result_model.h"

#include <QString>

#include <optional>

// What the account screen's profile card shows of the signed-in session. Every text is empty
// (or none) when the card leaves the line out.
namespace AccountProfile {

// The first letters of the first and last names, upper-cased, when either name is non-empty;
// else the first letter of the merchant name's first word; else "".
QString initials(const ResultModel& session);
// The non-empty names joined by a space; else the merchant name.
QString nameLine(const ResultModel& session);
// The terminal role, first letter upper case ("CAISSIER" -> "Caissier").
QString roleLine(const ResultModel& session);
// `phone`, or `telephone` when `phone` is missing (an empty `phone` hides the line).
QString telephoneLine(const ResultModel& session);
// The merchant name and the address joined by " - ", when both are non-empty.
QString locationLine(const ResultModel& session);
// The balance in the one money form, without its label (the "XOF" under it names the
// currency): rounded to the nearest franc, grouped by three.
QString balanceText(double balance);

} // namespace AccountProfile
