#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <QByteArray>
#include <QString>

// The short ESC/POS ticket of a sale of the seller report, for the Windows ticket printer: a pure
// function of the sale and the settings read by the caller. 58 mm paper in font B (42
// characters): header, ticket number and date, the lines, the three totals, the bottom feed and
// the partial cut. No currency, no payments, no footer, no drawer pulse, no beep.
struct SaleReportTicketSettings {
    QString codeTable = QStringLiteral("CP850"); // as the settings give it; the texts are encoded in it
    int codeTableNumber = 2;                     // its ESC t number in the printer profile
    bool french = true;
    QString merchantName; // each header line only when not empty
    QString address;
    QString telephone;
    int bottomFeedLines = 1; // 0..12
};

// Throws (std::invalid_argument) only on a fault of the layout itself; a letter the table lacks
// prints as "?".
QByteArray saleReportTicketBytes(const SaleHistoryModel& sale, const SaleReportTicketSettings& settings);
