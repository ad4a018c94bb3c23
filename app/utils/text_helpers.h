#pragma once

#include <QString>

// A whole number without decimals (12.0 -> "12"), any other number in its shortest exact
// decimal form (12.5 -> "12.5").
QString trimZero(double number);

// The first character in upper case and the rest in lower case ("pOS" -> "Pos").
QString capitalize(const QString& text);
