#pragma once

#include <QDateTime>

#include <functional>

// The one place screens read "now" from (the local date-time). The application reads the system
// clock; a test sets a fixed or moving moment of its own and puts the system clock back with
// setNowSource({}).
QDateTime currentLocalDateTime();
void setNowSource(std::function<QDateTime()> source);
