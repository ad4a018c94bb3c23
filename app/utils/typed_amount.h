#pragma once

#include <QString>

#include <optional>

// The one reader of amounts and quantities typed by a person (or emptied into a field by a
// barcode scanner). Blanks around it are ignored, "," reads as the decimal point, a sign may
// lead; anything else (blanks between digits as in "1 500", an exponent, letters, two points) is
// unreadable. A number is
// refused, never cut short, when its whole part has more digits than a real amount can have,
// and when it is negative or zero where the field does not take it. Conversion cannot overflow.
namespace TypedAmount {

enum class Fault {
    none,
    empty,      // nothing typed
    unreadable, // not a plain decimal number
    tooLong,    // more whole digits than kMaxWholeDigits
    negative,   // below 0 where the field does not take it
    notPositive // 0 where the field needs more than 0
};

// A thousand billion francs: more digits than this is a slip or a scanner, never an amount.
inline constexpr int kMaxWholeDigits = 12;

struct Rules {
    bool negativeAllowed = false;
    bool zeroAllowed = true;
    bool decimalsAllowed = true;
};

struct Reading {
    Fault fault = Fault::empty;
    double value = 0; // 0 unless fault is none

    bool ok() const { return fault == Fault::none; }
    // The refusal to show at the field, in the active language; empty when ok.
    QString message() const;
};

Reading read(const QString& text, Rules rules = {});

// The value when the text reads under the rules; none otherwise.
std::optional<double> value(const QString& text, Rules rules = {});

// The refusal to show at the field, or none when the text reads under the rules.
std::optional<QString> refusal(const QString& text, Rules rules = {});

// Whether a field can tell at once that it cannot take the text: anything the rules refuse but an
// empty field or a zero where more is needed (those wait for the form's submit).
bool cannotTake(const QString& text, Rules rules = {});

// Rules for an amount that must be above 0 (a payment, a finance operation).
inline constexpr Rules positive{false, false, true};

} // namespace TypedAmount
