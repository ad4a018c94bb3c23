#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/services/printing/paper_size.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The ESC/POS receipt of a recorded sale, reprinted from its details or printed after a payment
// taken there: a pure function of its inputs, read from the settings and the session by the
// caller. The stream starts with ESC @ and ends with the partial cut; it carries no drawer pulse
// and no beep.
struct SaleReprintInput {
    PaperSize paper = PaperSize::mm58;
    QString codeTable = QStringLiteral("CP850"); // reduced with reprintCodeTable()
    int codeTableNumber = 2;                      // its ESC t number in the printer profile
    bool french = true;

    QString merchantName;
    QString address;
    QString telephone;
    QString sellerName; // the session's first name, else its login; empty: no seller row
    bool isGift = false;
    std::optional<QString> customerName;
    QString reference; // the ticket number; empty: no ticket row
    QDateTime date;

    std::vector<SaleProduct> lines;
    double subTotal = 0;
    double tax = 0;
    double paid = 0;
    double remaining = 0;

    bool isCopy = false;
    QString footer;
    int bottomFeedLines = 1;
};

// "CP850", "CP437" or "CP1252" from a stored name (trimmed, any case); "CP850" for any other.
QString reprintCodeTable(const QString& stored);
// The footer text: the setting trimmed when not empty, else "MERCI DE VOTRE FIDELITE, A BIENTOT !".
QString reprintFooter(const std::optional<QString>& setting);
// The unit price a receipt line prints: a promotion price below the line amount (or with no
// line amount), else the line amount when positive, else 0.
double reprintUnitPrice(const SaleProduct& line);
// The stream. Throws (EncodingError) when a header text keeps a character the table lacks.
QByteArray saleReprintBytes(const SaleReprintInput& in);
