#pragma once

#include <QByteArray>
#include <QString>

// The backend's answer to a sale it recorded at once and fully paid: its own sale id and
// reference, dated now.
QByteArray recordedSaleAnswer(const QString& salesId, const QString& reference);
