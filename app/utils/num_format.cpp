#include "app/utils/num_format.h"

#include <cmath>

namespace NumFormat {

QString groupThousands(const QString& text)
{
    QString grouped;
    grouped.reserve(text.size() + text.size() / 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        grouped += text[i];
        if (!text[i].isDigit())
            continue;
        qsizetype following = 0;
        while (i + 1 + following < text.size() && text[i + 1 + following].isDigit())
            ++following;
        if (following > 0 && following % 3 == 0)
            grouped += QLatin1Char(' ');
    }
    return grouped;
}

QString fmtPrice(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    double whole = std::round(value);
    if (whole == 0)
        whole = 0; // no "-0"
    return groupThousands(QString::number(whole, 'f', 0));
}

} // namespace NumFormat
