#pragma once

#include "app/data/models/ticketing/statistics_ticket_model.h"
#include "app/services/printing/paged_document.h"

#include <QString>

#include <utility>
#include <vector>

// The figures of one ticket type as a one-page A4 document: inside 2 cm margins, one framed box
// with a row per figure (bold label, a short vertical rule, the value), rows parted by rules.
// The label column is as wide as the longest label plus padding, so every value has room
// whatever window the document was asked from.
class StatisticsTicketDocument final : public PagedDocument {
public:
    static constexpr double kMargin = 56.69; // 2 cm
    static constexpr double kFontSize = 12;

    // Throws std::runtime_error when the document fonts cannot be loaded.
    StatisticsTicketDocument(StatisticsTicketModel ticket, QString language);

    // The label and value of each row, in order.
    static std::vector<std::pair<QString, QString>> rows(const StatisticsTicketModel& ticket, const QString& language);

    int pageCount() const override { return 1; }
    void paintPage(QPainter& painter, int index) const override;

private:
    std::vector<std::pair<QString, QString>> m_rows;
};
