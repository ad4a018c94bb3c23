#pragma once

#include <QByteArray>
#include <QString>

// The backend's answer to a sale it recorded at once and fully paid: its own sale id and
// reference, dated at the ISO time given (now when none).
QByteArray recordedSaleAnswer(const QString& salesId, const QString& reference, const QString& date = {});
