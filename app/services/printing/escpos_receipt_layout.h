#pragma once

#include "app/services/printing/capability_profile.h"
#include "app/services/printing/paper_size.h"
#include "app/services/printing/receipt_language.h"
#include "app/services/printing/receipt_ticket_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ResultModel;

// The printer settings a ticket is laid out with.
struct ReceiptLayoutSettings {
    QString codeTable = QStringLiteral("CP850"); // as stored; see receiptCodeTable
    PaperSize paper = PaperSize::mm58;
    int bottomFeedLines = 1; // 0..12

    // The preferred code table, the configured paper and the bottom feed, read from the store.
    static QCoro::Task<ReceiptLayoutSettings> load();
};

// The header of a receipt, from the signed-in session.
struct ReceiptMerchant {
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> telephone;

    static ReceiptMerchant fromSession(const std::optional<ResultModel>& session);
};

// The ESC/POS ticket of a sale: header, marks, sale lines, the line table, totals, footer, then
// the bottom feed, a partial cut, a beep and a cash drawer pulse. Text only, in one code table,
// for 58 mm (32 characters) or 80 mm (48 characters) paper.
class EscPosReceiptLayout {
public:
    EscPosReceiptLayout(ReceiptLayoutSettings settings, ReceiptLanguage language, CapabilityProfile profile);

    // Throws PrinterProfileError when the profile lacks the code table; nothing is produced then.
    // A letter of a variable text that the table lacks prints as '?'.
    QByteArray build(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant) const;

    // The code table a receipt is printed in: CP437 and CP1252 as named, anything else CP850.
    static QString receiptCodeTable(const QString& preferred);

private:
    ReceiptLayoutSettings m_settings;
    ReceiptLanguage m_language;
    CapabilityProfile m_profile;
};
