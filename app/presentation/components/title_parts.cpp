/*
 * Joins optional text fields, trimming each before testing it, so that spaces alone count as
 * empty.
 */
#include "app/presentation/components/title_parts.h"

QString withAside(const QString& main, const QString& aside)
{
    const QString first = main.trimmed();
    const QString second = aside.trimmed();
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return first + QStringLiteral(" (") + second + QLatin1Char(')');
}

QString joinedParts(const QStringList& parts, const QString& separator)
{
    // Separators go only between the parts kept: "A", " ", "B" with ", " give "A, B".
    QStringList present;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            present << part.trimmed();
    return present.join(separator);
}
