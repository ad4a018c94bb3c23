#pragma once

#include "app/data/models/ticketing/ticket_order_detail_item_model.h"
#include "app/services/printing/paper_size.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

// What a ticket print needs besides the tickets: the language of its texts ("fr" prints French,
// anything else English), the seller, the point of sale (no line when empty), the line feeds
// before the cut, the paper, and the code table the texts are printed in, as a receipt's are
// (the preferred one as stored, read by EscPosReceiptLayout::receiptCodeTable) with its ESC t
// number on the printer.
struct TicketPrintSettings {
    QString language = QStringLiteral("fr");
    QString login;
    QString beneficiaryName;
    int bottomFeedLines = 1;
    PaperSize paper = PaperSize::mm58;
    QString codeTable = QStringLiteral("CP850");
    int codeTableNumber = 2;
};

// The ESC/POS streams of sold event tickets, each ticket with the QR code of its reference as a
// column bit image. Like a receipt, a stream opens with the printer reset and its code table
// (ESC @, ESC t n), every text segment selects that table again, and every text is encoded for
// it (a letter the table lacks prints as '?'). A text wider than the paper at its character size
// is wrapped between words (a word wider than a line is cut), so that no line runs over the
// edge. The builders throw (rec::FormatError for a date text that does not read) before anything
// is sent.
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

// The lines a text of `characters` per line prints as: wrapped between words, a word longer
// than a line cut at its end.
QStringList fitToLine(const QString& text, int characters);

} // namespace TicketPrintLayout
