#pragma once

#include <QString>

// The shop's one money form. Amounts are CFA francs, a currency without a smaller unit: every
// amount is written in whole francs with its digits grouped by three, the same way in both
// languages and on every screen, receipt and document:
//   - screens and documents: "1 569 192 F CFA" (money), or the figure alone (fmtPrice) where a
//     text names the currency its own way ("Vendre (1 569 192 XOF)") or shows none; a narrow
//     no-break space (U+202F) between groups, and no-break spaces (U+00A0) before and inside the
//     currency, so that an amount is never broken across lines;
//   - printers and the customer display: "1 569 192" (printable), with plain spaces, the one
//     blank every code table of a ticket printer or display holds.
namespace NumFormat {

// Decimals of the shop's currency, written and typed.
inline constexpr int kCurrencyDecimals = 0;

enum class Rounding {
    nearest, // halves away from zero: 1499.5 -> 1500, -0.5 -> -1
    up       // to the next whole franc, without the noise of binary fractions (wholeFrancsUp)
};

// The figure: 1234567.6 -> "1 234 568" (U+202F between groups), -1234 -> "-1 234". A value that
// is not finite gives "-".
QString fmtPrice(double value, Rounding rounding = Rounding::nearest);
// The figure, a no-break space and the currency label with a no-break space inside:
// "1 234 568 F CFA", never broken across lines.
QString money(double value, Rounding rounding = Rounding::nearest);
// The figure with plain spaces between groups, for printers and the customer display:
// "1 234 568".
QString printable(double value, Rounding rounding = Rounding::nearest);
// "F CFA", the same in both languages (with a plain space, for a sentence that names it).
QString currencyLabel();
// The shape of money() with the figure hidden: "******* F CFA".
QString hiddenMoney();

} // namespace NumFormat
