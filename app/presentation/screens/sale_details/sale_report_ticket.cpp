/*
 * Builds the ticket as one byte array by feeding an ESC/POS generator from top to bottom: header,
 * number and date, lines, totals, then feed and cut. Texts are encoded for the printer's table
 * before they reach the generator. Rows are laid on a grid of 12 columns, and the start column
 * given with an amount must match the widths placed before it.
 */
#include "app/presentation/screens/sale_details/sale_report_ticket.h"

#include "app/config/app_texts.h"
#include "app/presentation/screens/sale_details/sale_report_text.h"
#include "app/services/printing/code_table.h"
#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/utils/amount_rounding.h"
#include "app/presentation/screens/history/sale_amounts.h"

#include <algorithm>

namespace {

// Names are cut to this length when they are encoded, so one product takes one short cell.
constexpr int kNameLength = 12;

// Ties the generator to the settings' code table and language. It keeps only a reference to the
// settings, which must therefore outlive it.
class TicketWriter {
public:
    explicit TicketWriter(const SaleReportTicketSettings& settings)
        : m_settings(settings)
        // The texts arrive as bytes of the table: the generator only selects it by number.
        , m_out(PaperSize::mm58, CodeTable::latin1(), settings.codeTableNumber)
    {
    }

    EscPosGenerator& out() { return m_out; }
    TextLanguage textLanguage() const { return m_settings.french ? TextLanguage::french : TextLanguage::english; }
    // Goes straight to the bytes of the code table; a maximum length shortens the text, and
    // without one it is kept whole.
    QByteArray bytes(const QString& text, std::optional<int> maxLength = std::nullopt) const
    {
        return receipt_text::encodeForCodeTable(text, m_settings.codeTable, maxLength);
    }
    // An amount raised to the next whole franc for the column of `width` grid columns from
    // `startColumn`: grouped with plain spaces when that fits.
    QByteArray amount(double value, int startColumn, int width) const
    {
        return bytes(receipt_text::fmtAmount(roundedUpAmount(value), m_out.columnCharacters(startColumn, width)));
    }
    static EscPosColumn column(const QByteArray& text, int width, EscPosAlign align, bool bold = false)
    {
        return EscPosColumn{text, width, EscPosStyles{.align = align, .bold = bold}};
    }
    void total(const QString& label, double value)
    {
        // The label fills 8 grid columns, so the amount starts at column 8 and has the remaining
        // 4.
        m_out.row({column(bytes(label), 8, EscPosAlign::right), column(amount(value, 8, 4), 4, EscPosAlign::right)});
    }

private:
    const SaleReportTicketSettings& m_settings;
    EscPosGenerator m_out;
};

} // namespace

QByteArray saleReportTicketBytes(const SaleHistoryModel& sale, const SaleReportTicketSettings& settings)
{
    TicketWriter w(settings);
    EscPosGenerator& out = w.out();
    // Initialising puts the printer back to its defaults, so the font is selected after it and
    // before the first text.
    out.initialize();
    out.fontB();

    const EscPosStyles centred{.align = EscPosAlign::center};
    if (!settings.merchantName.trimmed().isEmpty())
        out.line(w.bytes(settings.merchantName), {.align = EscPosAlign::center, .bold = true});
    if (!settings.address.trimmed().isEmpty())
        out.line(w.bytes(settings.address), centred);
    // The extra line after the telephone separates the header from the ticket number; it goes away
    // together with the telephone.
    if (!settings.telephone.trimmed().isEmpty())
        out.line(w.bytes(QStringLiteral("Tel: ") + settings.telephone.trimmed()), centred, 1);

    out.line(w.bytes(Texts::ticketNo(w.textLanguage()) + QStringLiteral(": ") + sale.reference));
    const QString language = settings.french ? QStringLiteral("fr") : QStringLiteral("en");
    out.line(w.bytes(Texts::soldOn(w.textLanguage()) + QStringLiteral(": ")
                     + SaleReportText::dateTime(sale.date, QStringLiteral("Hm"), language)),
             {}, 1);

    // The widths 5 + 2 + 2 + 3 fill the grid of 12, and the product rows below must use the same
    // ones to stay under these headings.
    out.row({TicketWriter::column(w.bytes(Texts::products3(w.textLanguage())), 5, EscPosAlign::left, true),
             TicketWriter::column(w.bytes(Texts::qty4(w.textLanguage())), 2, EscPosAlign::right, true),
             TicketWriter::column(w.bytes(Texts::up(w.textLanguage())), 2, EscPosAlign::right, true),
             TicketWriter::column(w.bytes(Texts::amount2(w.textLanguage())), 3, EscPosAlign::right, true)});
    for (const SoldProductModel& line : sale.salesProducts) {
        const double quantity = saleAsDouble(line.quantity);
        const double unit = saleAsDouble(line.sellingprice);
        out.row({TicketWriter::column(w.bytes(line.productName, kNameLength), 5, EscPosAlign::left),
                 TicketWriter::column(w.bytes(SaleReportText::quantity(quantity)), 2, EscPosAlign::right),
                 TicketWriter::column(w.amount(unit, 7, 2), 2, EscPosAlign::right),
                 TicketWriter::column(w.amount(unit * quantity, 9, 3), 3, EscPosAlign::right)});
    }
    out.rule();

    w.total(QStringLiteral("Total:"), saleAsDouble(sale.totalAmount));
    w.total(QStringLiteral("Paye:"), saleAsDouble(sale.totalPaid));
    w.total(Texts::remainingToPay(w.textLanguage()) + QStringLiteral(":"), saleAsDouble(sale.remainingAmount));
    // Values outside the range are pulled to its ends: -1 feeds nothing and 20 feeds 12 lines. The
    // feed comes before the cut so that the last total is clear of the blade.
    out.feed(std::clamp(settings.bottomFeedLines, 0, 12));
    out.cut(true);
    return out.bytes();
}
