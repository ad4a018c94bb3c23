/*
 * Formats numbers and words as display text.
 */
#include "app/utils/text_helpers.h"

#include <QLocale>

#include <cmath>

QString trimZero(double number)
{
    // Zero is replaced by 0.0 because -0.0 would print as "-0".
    if (number == std::round(number))
        return QString::number(number == 0 ? 0.0 : number, 'f', 0);
    // The C locale keeps "." as the decimal sign whatever the user's language.
    return QLocale::c().toString(number, 'f', QLocale::FloatingPointShortest);
}

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}
