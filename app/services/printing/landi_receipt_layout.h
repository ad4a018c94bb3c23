#pragma once

#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/landi_line_text.h"
#include "app/services/printing/receipt_language.h"
#include "app/services/printing/receipt_ticket_data.h"
#include "app/utils/enums.h"

#include <optional>
#include <vector>

// What a terminal receipt is laid out for.
struct LandiReceiptSettings {
    int columns = 48;                      // characters per line
    DeviceType device = DeviceType::landi; // ZCS terminals get a tighter layout
    std::optional<int> bottomFeedLines;    // the stored setting (0..12); the family's default when unset

    // Characters per line from the printer's width in dots (8 dots a character); 48 when unknown.
    static int columnsForWidth(std::optional<int> widthDots);
};

// The receipt of a sale for the printer built into a handheld terminal: the same content as the
// ESC/POS ticket, as lines that the terminal renders itself (Unicode text, font sizes, weighted
// columns), without the loyalty notice and, on a proforma, without footer.
class LandiReceiptLayout {
public:
    LandiReceiptLayout(LandiReceiptSettings settings, ReceiptLanguage language);

    std::vector<LandiLineText> build(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant,
                                     bool extraTopSeparator = false) const;
    // {"openDrawer": true}, except for a proforma: {}.
    static rec::Json config(const ReceiptTicketData& receipt);

private:
    LandiReceiptSettings m_settings;
    ReceiptLanguage m_language;
};
