#pragma once

#include "app/utils/num_format.h"

#include <QString>

#include <optional>

// The one reader of amounts and quantities typed by a person (or emptied into a field by a
// barcode scanner). Blanks around it are ignored; the whole part may be grouped by three with
// blanks as the application writes amounts ("1 500", "1 500 000", with a plain, no-break or
// narrow no-break space); "," or "." is the decimal point where the field takes decimals; a sign
// may lead. Anything else (an exponent, letters, two points, blanks out of place) does not read.
// A number is refused, never cut short, when its whole part has more digits than a real amount
// can have, when it has a fraction where the field takes none (an amount of CFA francs has no
// cents: "12,50" and "1.000" are refused, never read as 12.5 or 1), and when it is negative or
// zero where the field does not take it. Every refusal says why in words. Conversion cannot
// overflow.
namespace TypedAmount {

enum class Fault {
    none,
    empty,       // nothing typed
    unreadable,  // not digits (letters, an exponent, two points...)
    badGrouping, // blanks between digits that do not group them by three
    decimals,    // a fraction where the field takes whole numbers only
    tooLong,     // more whole digits than kMaxWholeDigits
    negative,    // below 0 where the field does not take it
    notPositive  // 0 where the field needs more than 0
};

// A thousand billion francs: more digits than this is a slip or a scanner, never an amount.
inline constexpr int kMaxWholeDigits = 12;

struct Rules {
    bool negativeAllowed = false;
    bool zeroAllowed = true;
    // An amount of money takes the decimals of the shop's currency: none for CFA francs.
    bool decimalsAllowed = NumFormat::kCurrencyDecimals > 0;
    // Whether the field holds money (the refusals speak of an amount) or a count or quantity
    // (they speak of a number).
    bool money = true;
};

struct Reading {
    Fault fault = Fault::empty;
    double value = 0; // 0 unless fault is none
    bool money = true;

    bool ok() const { return fault == Fault::none; }
    // Why the field refuses the text, in words of the active language; empty when ok.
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

// What a field holding `value` shows so that it reads back as that value: plain digits, the
// shortest decimals when the value has a fraction ("1500", "2500.5"), never an exponent. A
// fraction a money field does not take stays visible, and is refused with its reason, rather
// than being rounded away unseen.
QString fieldText(double value);

// An amount of money that must be above 0 (a payment, a deposit, a finance operation).
inline constexpr Rules positive{.negativeAllowed = false, .zeroAllowed = false};
// A quantity of goods, 0 or more, in decimals where the product is sold by weight or volume.
inline constexpr Rules quantity{.negativeAllowed = false, .zeroAllowed = true, .decimalsAllowed = true, .money = false};
// A quantity of goods put on a sale's line: above 0 (a line of no units sells nothing).
inline constexpr Rules soldQuantity{.negativeAllowed = false, .zeroAllowed = false, .decimalsAllowed = true, .money = false};
// A count (notes, uses, units): a whole number, 0 or more.
inline constexpr Rules count{.negativeAllowed = false, .zeroAllowed = true, .decimalsAllowed = false, .money = false};

} // namespace TypedAmount
