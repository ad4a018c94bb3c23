#pragma once

#include <QtGlobal>

// Rounding of amounts without the noise of binary fractions: 150 x (1 - 18 / 100) is
// 123.00000000000001 as a double and 1.1 x 100 is 110.00000000000001; raising those to the next
// whole franc must give 123 and 110, not 124 and 111. An amount is first brought to a whole
// number of hundredths of a franc (nearest), then raised.

// The whole francs an amount is raised to: 1499.2 -> 1500, 123.00000000000001 -> 123,
// -0.4 -> 0. Not finite gives 0; beyond +-kLargestAmount it is held at that bound.
qint64 wholeFrancsUp(double amount);

// The same as a double (for code that adds or shows doubles).
double roundedUpAmount(double amount);

// The largest amount the application takes as real (a thousand billion francs); anything
// above it is a fault in the data.
inline constexpr double kLargestAmount = 1e12;

// The smallest amount of money other than 0: one franc, the shop's currency having no smaller
// unit. A price of 1e-9 is no price.
inline constexpr double kSmallestAmount = 1;

// The amount is a real amount of money: finite, not negative, at most kLargestAmount, and 0 or at
// least kSmallestAmount.
bool isSaneAmount(double amount);
// The quantity is a real one: finite, not negative, at most kLargestAmount (any fraction: a
// weight, a volume).
bool isSaneQuantity(double quantity);
