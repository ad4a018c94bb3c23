#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

// The number in a serial port's name, every other character removed (COM12 gives 12);
// 0 when it has no digit.
inline int serialPortNumber(const QString& port)
{
    static const QRegularExpression kNotDigit(QStringLiteral("\\D"));
    return QString(port).remove(kNotDigit).toInt();
}

// Sorts by the number in each item's port name (COM9 before COM10); equal numbers keep their order.
template <typename T, typename PortOf>
void sortByPortNumber(QList<T>& items, PortOf portOf)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return serialPortNumber(portOf(a)) < serialPortNumber(portOf(b)); });
}
