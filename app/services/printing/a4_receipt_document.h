#pragma once

#include "app/services/printing/document_blocks.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/paged_document.h"
#include "app/services/printing/receipt_language.h"
#include "app/services/printing/receipt_ticket_data.h"


// The paper a document receipt is set for. A5 keeps the A4 sheet and sets the same content in a
// narrow centred column with smaller type.
enum class ReceiptDocumentPaper { a4, a5 };

// The receipt of a sale as an office document: header, marks, sale details, the table of lines
// with a grid, the totals at the right and the footer, flowing over as many A4 sheets as needed.
class A4ReceiptDocument final : public PagedDocument {
public:
    // Lays the receipt out; throws std::runtime_error when the document fonts cannot be loaded.
    A4ReceiptDocument(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant, ReceiptLanguage language,
                      ReceiptDocumentPaper paper);
    ~A4ReceiptDocument() override;

    int pageCount() const override;
    void paintPage(QPainter& painter, int index) const override;

private:
    document_blocks::Pages m_pages;
};
