/*
 * Groups the digits of a rounded amount, working on its text.
 */
#include "app/utils/amount_text.h"

#include <cmath>

QString groupedWholeAmount(double amount)
{
    // + 0.0 turns a rounded -0 into 0.
    const QString digits = QString::number(std::round(amount) + 0.0, 'f', 0);
    const qsizetype signLength = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString grouped = digits.left(signLength);
    const qsizetype digitCount = digits.size() - signLength;
    for (qsizetype i = 0; i < digitCount; ++i) {
        // A space goes in where the digits left are a multiple of three: in 1234567 before index 1
        // (six left) and index 4 (three left).
        if (i > 0 && (digitCount - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits[signLength + i];
    }
    return grouped;
}
