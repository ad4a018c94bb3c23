/*
 * Turns one sale into a column of blocks, each a height measured up front plus a function that
 * paints it from a given top, and lets flow() spread them over pages. The constructor does the
 * whole layout, in reading order, through ReportWriter; paintPage() later only replays the stored
 * pages. Painting happens when the writer is gone, so the blocks carry copies of their texts,
 * styles and sizes. A text must be measured with the same style and width it is drawn with, or the
 * reserved height no longer fits it.
 */
#include "app/presentation/screens/sale_details/sale_report_document.h"

#include "app/config/app_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/sale_details/sale_report_text.h"

#include <QPainter>

#include <algorithm>

using namespace document_blocks;

namespace {

// Millimetres turned into points, 72 to the inch: 20 / 25.4 * 72 is about 56.7. The same value
// serves as the side margins and as the top and bottom limits given to flow().
constexpr double kMargin = 20.0 / 25.4 * 72; // 2 cm
constexpr double kAfterParagraph = 5.0 / 25.4 * 72; // 5 mm
constexpr double kBeforeSection = 20;
constexpr double kBody = 11;
constexpr double kCellPadding = 4;
constexpr double kBoxPadding = 8;
constexpr double kBelowBox = 8;
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kHeaderShade(0xE0, 0xE0, 0xE0);
const QColor kBoxBorder(0xBD, 0xBD, 0xBD);
// Relative widths of the table's columns: product, quantity, unit price, total.
constexpr double kColumnWeights[] = {3, 1, 2, 2};
// Limits the height a product name may ask for, not its text: what does not fit is clipped in
// tableRow().
constexpr int kNameLines = 2;

// Adds the currency for the three amounts and the payment boxes; the table cells call
// SaleReportText::money() directly and stay without it.
QString money(double amount)
{
    return SaleReportText::money(amount) + QStringLiteral(" FCFA");
}

// Collects the blocks from top to bottom; the order of the calls is the order on paper. Its width
// is the sheet's width without the two side margins, and the painting functions add kMargin
// themselves to find their left edge.
class ReportWriter {
public:
    ReportWriter(double width, QString language) : m_width(width), m_language(std::move(language)) {}

    std::vector<Block> blocks;

    // Any language other than "en" gives the French labels, whereas date() passes the language on
    // as it was given.
    TextLanguage textLanguage() const { return m_language == QLatin1String("en") ? TextLanguage::english : TextLanguage::french; }
    QString date(const QString& text) const { return SaleReportText::dateTime(text, QStringLiteral("jm"), m_language); }

    void paragraph(const QString& text, const TextStyle& style, double spaceBelow = 0)
    {
        const double height = textHeight(text, style, m_width);
        // The width is copied under its own name so that the function does not hold a pointer to
        // the writer, which is destroyed before the pages are painted.
        blocks.push_back({height, [=, width = m_width](QPainter& painter, double top) {
                              drawText(painter, QRectF(kMargin, top, width, height), Qt::AlignLeft | Qt::AlignTop, text, style);
                          }});
        // The gap is a block of its own, so the text's height stays exact.
        if (spaceBelow > 0)
            blocks.push_back(space(spaceBelow));
    }

    // Texts side by side over the width, the first at the left, the last at the right.
    void spread(const QStringList& texts, const TextStyle& style)
    {
        // Equal cells: three texts over a width of 480 get 160 each and start at 0, 160 and 320
        // from the margin. The list must not be empty, since its size is the divisor.
        const double cell = m_width / texts.size();
        double height = 0;
        // The tallest text sets the height for all, so a label that wraps in its cell still has
        // room.
        for (const QString& text : texts)
            height = std::max(height, textHeight(text, style, cell));
        blocks.push_back({height, [=](QPainter& painter, double top) {
                              for (qsizetype i = 0; i < texts.size(); ++i) {
                                  // The first test wins, so a text standing alone is placed at the
                                  // left.
                                  const Qt::Alignment align = i == 0 ? Qt::AlignLeft
                                                            : i == texts.size() - 1 ? Qt::AlignRight : Qt::AlignHCenter;
                                  drawText(painter, QRectF(kMargin + i * cell, top, cell, height), align | Qt::AlignTop, texts[i], style);
                              }
                          }});
    }

    // Adds one bordered row, as high as its tallest cell. Takes at most as many cells as
    // kColumnWeights has entries, because each cell looks up its width by its index.
    void tableRow(const QStringList& cells, bool heading)
    {
        const TextStyle style{kBody, heading};
        std::vector<double> widths;
        double weights = 0;
        for (double weight : kColumnWeights)
            weights += weight;
        // The weights add up to 8, so a width of 480 gives columns of 180, 60, 120 and 120.
        for (double weight : kColumnWeights)
            widths.push_back(m_width * weight / weights);
        // The height measured for an empty text stands for one line in the limit on the name.
        const double lineHeight = textHeight(QString(), style, widths[0]);
        double height = 0;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            double cellHeight = textHeight(cells[i], style, widths[size_t(i)] - 2 * kCellPadding);
            // With a line height of 13, a name that needs three lines (39) counts as 26; with
            // one-line cells beside it the row becomes 26 + 2 * 4 = 34.
            if (i == 0)
                cellHeight = std::min(cellHeight, kNameLines * lineHeight); // the name on two lines at most
            height = std::max(height, cellHeight);
        }
        height += 2 * kCellPadding;
        blocks.push_back({height, [=](QPainter& painter, double top) {
                              double x = kMargin;
                              for (qsizetype i = 0; i < cells.size(); ++i) {
                                  const QRectF cell(x, top, widths[size_t(i)], height);
                                  // The shade goes down before the frame, otherwise it would cover
                                  // the border just drawn.
                                  if (heading)
                                      painter.fillRect(cell, kHeaderShade);
                                  painter.setPen(QPen(Qt::black, 1));
                                  painter.setBrush(Qt::NoBrush);
                                  painter.drawRect(cell);
                                  const Qt::Alignment align = i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignHCenter : Qt::AlignRight;
                                  // The clip cuts off the part of a long name beyond the row.
                                  // Saving and restoring the painter keeps that clip from reaching
                                  // the next cell and the blocks after it.
                                  painter.save();
                                  const QRectF inner = cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
                                  painter.setClipRect(inner);
                                  drawText(painter, inner, align | Qt::AlignTop, cells[i], style);
                                  painter.restore();
                                  x += widths[size_t(i)];
                              }
                          }});
    }

    // Adds a framed box with the method at the left, the amount at the right and the date below.
    // The type name stands in when the method is empty; when that is absent too, the method's
    // place stays blank.
    void paymentBox(const TransactionModel& payment)
    {
        QString method = payment.method;
        if (method.isEmpty())
            method = payment.transactiontypename.value_or(QString());
        const QString amount = money(saleAsDouble(payment.amount));
        const QString when = date(payment.transactiondate);
        const TextStyle plain{kBody};
        const TextStyle bold{kBody, true};
        const TextStyle small{10};
        const double inner = m_width - 2 * kBoxPadding;
        // One point more than measured, as slack for an amount that is to fit on a single line.
        const double amountWidth = textWidth(amount, bold) + 1;
        // The method gets what the amount leaves, but never less than a third: with 300 inside, an
        // amount of 90 leaves 300 - 90 - 8 = 202, while one of 250 would leave 42 and the method
        // takes 100.
        const double methodWidth = std::max(inner - amountWidth - kBoxPadding, inner / 3);
        // The method may wrap while the amount does not, so the higher of the two decides where
        // the date starts.
        const double firstLine = std::max(textHeight(method, plain, methodWidth), textHeight(amount, bold, amountWidth));
        const double dateHeight = textHeight(when, small, inner);
        const double height = 2 * kBoxPadding + firstLine + dateHeight;
        blocks.push_back({height, [=, width = m_width](QPainter& painter, double top) {
                              painter.setPen(QPen(kBoxBorder, 1));
                              painter.setBrush(Qt::NoBrush);
                              painter.drawRect(QRectF(kMargin, top, width, height));
                              const double left = kMargin + kBoxPadding;
                              const double y = top + kBoxPadding;
                              drawText(painter, QRectF(left, y, methodWidth, firstLine), Qt::AlignLeft | Qt::AlignTop, method, plain);
                              drawText(painter, QRectF(left + inner - amountWidth, y, amountWidth, firstLine),
                                       Qt::AlignRight | Qt::AlignTop, amount, bold);
                              drawText(painter, QRectF(left, y + firstLine, inner, dateHeight), Qt::AlignLeft | Qt::AlignTop, when, small);
                          }});
        blocks.push_back(space(kBelowBox));
    }

private:
    double m_width;
    QString m_language;
};

} // namespace

SaleReportDocument::SaleReportDocument(const SaleHistoryModel& sale, const QString& language, SaleReportSheet sheet)
    : m_sheet(sheet)
{
    // m_sheet is already set by the initialiser list here; pageSize() reads it, so the sheet must
    // be known before any size is asked for.
    const QSizeF size = sheetSize();
    ReportWriter w(size.width() - 2 * kMargin, language);
    w.paragraph(QStringLiteral("Détails de la vente - Ref: ") + sale.reference, {18, true});
    w.paragraph(QStringLiteral("Date : ") + w.date(sale.date), {kBody}, kAfterParagraph);
    // The colour follows the status code, not the text shown: "01" is green and every other code
    // is red.
    w.paragraph(QStringLiteral("Statut: ") + sale.status, {kBody, false, sale.statusCode == QLatin1String("01") ? kGreen : kRed},
                kAfterParagraph);
    // Each amount is raised to a whole franc by itself, so the printed figures need not add up:
    // 100.2 paid and 99.8 remaining of 200 print as 101 and 100.
    w.spread({QStringLiteral("Total: ") + money(saleAsDouble(sale.totalAmount)),
              QStringLiteral("Payé: ") + money(saleAsDouble(sale.totalPaid)),
              Texts::remainingToPay(w.textLanguage()) + QStringLiteral(": ") + money(saleAsDouble(sale.remainingAmount))},
             {kBody});
    if (sale.isGift) {
        w.blocks.push_back(space(kAfterParagraph));
        w.paragraph(QStringLiteral("Cadeau"), {kBody}, kAfterParagraph);
    }
    // Added with or without the gift mark, so the table keeps its distance from the amounts above.
    w.blocks.push_back(space(kBeforeSection));
    w.paragraph(QStringLiteral("Produits (%1)").arg(sale.salesProducts.size()), {14, true}, kCellPadding);
    w.tableRow({QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("P.U."), QStringLiteral("Total")}, true);
    for (const SoldProductModel& line : sale.salesProducts) {
        const double quantity = saleAsDouble(line.quantity);
        const double unit = saleAsDouble(line.sellingprice);
        // The line total comes from the unrounded unit price: 3 at 33.4 shows a unit of 34 and a
        // total of 101 (100.2 raised), not 102.
        w.tableRow({line.productName, SaleReportText::quantity(quantity), SaleReportText::money(unit),
                    SaleReportText::money(unit * quantity)},
                   false);
    }
    // Without payments the section and its heading are left out; the products table keeps its
    // heading row even with no lines.
    if (!sale.beneficiaryTransactions.empty()) {
        w.blocks.push_back(space(kBeforeSection));
        w.paragraph(QStringLiteral("Paiements (%1)").arg(sale.beneficiaryTransactions.size()), {14, true}, kCellPadding);
        for (const TransactionModel& payment : sale.beneficiaryTransactions)
            w.paymentBox(payment);
    }
    // The blocks are moved out, so nothing may be added through the writer after this. The second
    // limit is the lower edge of the printable area, measured from the top of the sheet.
    m_pages = flow(std::move(w.blocks), kMargin, size.height() - kMargin);
}

QPageSize SaleReportDocument::pageSize() const
{
    return QPageSize(m_sheet == SaleReportSheet::a5 ? QPageSize::A5 : QPageSize::A4);
}

void SaleReportDocument::paintPage(QPainter& painter, int index) const
{
    // The namespace must be written out: inside the class the plain name finds this method, not
    // the function that takes the pages.
    document_blocks::paintPage(m_pages, painter, index);
}
