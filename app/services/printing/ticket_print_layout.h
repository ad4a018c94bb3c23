#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/services/printing/paper_size.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// What a ticket print needs besides the tickets: the language of its texts ("fr" prints French,
// anything else English), the seller, the point of sale (no line when empty), the line feeds
// before the cut and the paper.
struct TicketPrintSettings {
    QString language = QStringLiteral("fr");
    QString login;
    QString beneficiaryName;
    int bottomFeedLines = 1;
    PaperSize paper = PaperSize::mm58;
};

// The ESC/POS streams of sold event tickets, each ticket with the QR code of its reference as a
// column bit image. No printer reset and no code-table command are sent: the text is Latin-1.
// The builders throw (rec::FormatError for a date text that does not read) before anything is
// sent.
namespace TicketPrintLayout {

// Layout A: one ticket in font B, with its sale date, the seller and the cut.
QByteArray single(const TicketOrderDetailItemModel& ticket, const TicketPrintSettings& settings);
// Layout B: every ticket of a sale with its own sale date and an empty line, then once the
// seller and the cut.
QByteArray all(const std::vector<TicketOrderDetailItemModel>& tickets, const TicketPrintSettings& settings);
// Layout C, a sale just made: font B, every ticket, one sale date (the first ticket's), the
// seller and the cut.
QByteArray justSold(const std::vector<TicketOrderDetailItemModel>& tickets, const TicketPrintSettings& settings);

// The printed QR picture of a reference, 250 × 250: a white rounded box with a border in the
// brand colour holding the code (brand-coloured round eyes, black dots), painted directly.
QImage qrPicture(const QString& reference);

// A text as the ticket printer receives it: the typographic apostrophes, guillemet and bullet
// made plain, every space separator (U+00A0, U+202F...) a space, and any other character outside
// Latin-1, and every control character, a "?".
QByteArray ticketText(const QString& text);

} // namespace TicketPrintLayout
