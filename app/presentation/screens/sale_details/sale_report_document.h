#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/services/printing/document_blocks.h"
#include "app/services/printing/paged_document.h"

#include <QString>

// The sheet the sale report document is printed on.
enum class SaleReportSheet { a4, a5 };

// A sale of the seller report as an office document on a true A4 or A5 sheet with 2 cm margins:
// the heading with the reference, date and status, the three amounts, the gift mark, the table
// of lines and, when there are any, one framed box per payment; flowing over as many sheets as
// needed, in the fonts built into the application.
class SaleReportDocument final : public PagedDocument {
public:
    // language "fr" or "en". Throws std::runtime_error when the document fonts cannot be loaded.
    SaleReportDocument(const SaleHistoryModel& sale, const QString& language, SaleReportSheet sheet);

    QPageSize pageSize() const override;
    int pageCount() const override { return int(m_pages.size()); }
    void paintPage(QPainter& painter, int index) const override;

private:
    SaleReportSheet m_sheet;
    document_blocks::Pages m_pages;
};
