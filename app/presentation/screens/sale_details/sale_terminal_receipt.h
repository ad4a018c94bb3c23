#pragma once

#include "app/presentation/screens/sale_details/sale_reprint_stream.h"
#include "app/services/printing/landi_line_text.h"

#include <QString>

#include <optional>
#include <vector>

// The receipt of a recorded sale for the printer built into a handheld terminal: the content of
// the ESC/POS reprint as lines the terminal lays out itself. Texts travel unchanged (no code
// table), totals are whole numbers, and "Montant Remis :" and "Reste à Payer : " always print.
// Of the reprint input it reads the texts, amounts, lines, isCopy, footer and bottomFeedLines
// (the paper and code table play no part); an empty header text leaves its line out.
struct SaleTerminalReceiptLayout {
    int columns = 48;  // characters per line, from the printer's width
    bool zcs = false;  // ZCS terminals leave out most spacing breaks
};

// The bottom feed when none is configured: 5 lines on an M20 model (any case), else 3.
int saleTerminalReceiptDefaultFeed(const std::optional<QString>& model);
std::vector<LandiLineText> saleTerminalReceiptLines(const SaleReprintInput& in, const SaleTerminalReceiptLayout& layout);
