#pragma once

#include <QString>

// An amount of francs as printed on receipts and the customer display: rounded to a whole
// number (halves away from zero), thousands separated by one space, no currency.
// 1234567.4 gives "1 234 567", -1500 gives "-1 500".
QString groupedWholeAmount(double amount);
