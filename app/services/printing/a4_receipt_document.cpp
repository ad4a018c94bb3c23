/*
 * Turns one sale into drawn pages. The document's constructor picks the sizes for the paper and
 * has DocumentWriter append blocks section by section, each block being a height worked out at
 * once and a function that paints it later at a given top. flow then spreads the blocks over
 * sheets, and paintPage draws one sheet from the pages that were kept. Painting happens after the
 * writer is gone, so a block carries copies of what it needs. The height a block announces must
 * match what it draws, or it would run into the block below.
 */
#include "app/services/printing/a4_receipt_document.h"

#include "app/config/app_texts.h"
#include "app/services/printing/document_blocks.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/utils/num_format.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// An amount of the document: the one money form without its label, its groups held together by
// no-break spaces so that a narrow column never wraps it (the document is drawn, not sent in a
// printer's code table).
QString documentAmount(double amount)
{
    return NumFormat::fmtPrice(amount);
}

using receipt_text::quantityText;

// Every size of the document, in points, for one paper.
struct Geometry {
    double sideMargin, verticalMargin;
    double merchantName, headerLine, afterHeader;
    double markText, markPadX, markPadY, afterMark;
    double infoLine, dateLine;
    // Space above the line before the table, above the line before the totals, and below either
    // line.
    double beforeHeaderDivider, beforeTableDivider, afterDivider;
    double tableHeading, tableLine, packageLine, packageIndent, cellPadding;
    double totalsWidth, firstTotal, otherTotal, betweenTotals;
    double loyaltyText, loyaltyPadding;
    double beforeFooter, footer;
};

// The A5 column: the A4 sheet less the A5 width, halved, plus 60 pt on each side.
constexpr double kA5Width = 419.53;
// Values are matched to the fields of Geometry by position alone, and all are doubles, so a field
// added or moved there must be added or moved in both constants; the compiler would not notice two
// swapped sizes.
constexpr Geometry kA4{40, 40, 24, 12, 16, 18, 20, 8, 12, 11, 10, 12, 20, 8, 11, 10, 9, 10, 8, 200, 12, 11, 8, 9, 8, 16, 14};
constexpr Geometry kA5{(PagedDocument::kSheetWidth - kA5Width) / 2 + 60,
                       36, 18, 9, 10, 13, 12, 5, 8, 8, 7.5, 8, 12, 5, 8.5, 8, 7, 6, 4, 180, 9.5, 9, 5, 7, 5, 10, 10};

// The sizes from here on are shared by both papers, so a change to one alters the A4 and the A5
// setting alike.
constexpr double kDividerThickness = 2;
constexpr double kMarkBorder = 2;
constexpr double kMarkRadius = 8;
constexpr double kGridLine = 1;
constexpr double kAbovePackageContent = 2;
constexpr double kAboveLoyaltyBox = 8;
constexpr double kLoyaltyRadius = 4;
constexpr double kLoyaltyTitleGap = 4;
const QColor kGridColor(224, 224, 224);
const QColor kHeadingShade(238, 238, 238);
const QColor kPackageContentColor(97, 97, 97);
// Relative widths of the table's columns: product, quantity, unit price, amount.
constexpr double kColumnWeights[] = {3, 1, 1.5, 1.5};

using namespace document_blocks;

// Lays out the document, section by section, as a column of blocks.
class DocumentWriter {
public:
    // Keeps a reference to the geometry, which must outlive the writer; kA4 and kA5 do, being
    // constants of the program.
    DocumentWriter(const Geometry& geometry, ReceiptLanguage language)
        : g(geometry), m_language(language), m_left(geometry.sideMargin),
          m_width(PagedDocument::kSheetWidth - 2 * geometry.sideMargin)
    {
    }

    // Filled from top to bottom in the order of the calls, so the order in which the sections are
    // called is their order on paper.
    std::vector<Block> blocks;

    // Prints whichever of the three details are set, each centred on its own.
    void header(const ReceiptMerchant& merchant)
    {
        // With no detail at all, even the space after the header is left out, so the next section
        // starts right at the top margin.
        if (!merchant.name && !merchant.address && !merchant.telephone)
            return;
        if (merchant.name)
            centredLine(*merchant.name, {g.merchantName, true});
        if (merchant.address)
            centredLine(*merchant.address, {g.headerLine});
        if (merchant.telephone)
            centredLine(QStringLiteral("Tel : ") + *merchant.telephone, {g.headerLine});
        blocks.push_back(space(g.afterHeader));
    }

    // At most two boxes: one for the kind of receipt, one for the missing payment.
    void marks(const ReceiptTicketData& receipt)
    {
        // Only the first kind that applies is shown: a proforma that is also a copy is marked
        // PROFORMA alone.
        if (receipt.isProforma)
            markBox(QStringLiteral("PROFORMA"));
        else if (receipt.isCopy)
            markBox(Texts::copy2(textLanguage()));
        else if (receipt.isGift)
            markBox(Texts::gift2(textLanguage()));
        // Independent of the kind above, so an uncashed copy gets both boxes, one under the other.
        if (receipt.notCashedIn)
            markBox(Texts::notCashedIn(textLanguage()));
    }

    // Sets the sale details at the left and the date at the right as a single block, so that both
    // start at the same height.
    void information(const ReceiptTicketData& receipt)
    {
        QStringList lines;
        if (receipt.saleReference)
            lines << Texts::ticketNo(textLanguage()) + QStringLiteral(" : ") + *receipt.saleReference;
        lines << Texts::seller(textLanguage()) + QStringLiteral(" : ") + receipt.sellerName;
        // A name of blanks only counts as no cashier; a name that is printed keeps its blanks,
        // since only the test trims it.
        if (receipt.cashierName && !receipt.cashierName->trimmed().isEmpty())
            lines << QStringLiteral("Caissier : ") + *receipt.cashierName;
        if (receipt.customerName)
            lines << Texts::customer(textLanguage()) + QStringLiteral(" : ") + *receipt.customerName;
        const QString date = QStringLiteral("Date: ") + receipt_text::dateText(receipt.date, m_language);

        const TextStyle info{g.infoLine};
        const TextStyle dateStyle{g.dateLine};
        // The extra point is slack, so that a text drawn in exactly its measured width does not
        // wrap through rounding.
        const double dateWidth = textWidth(date, dateStyle) + 1;
        // The details get what the date leaves, but never less than half the width. On A5, a date
        // 90 pt wide leaves 299.53 - 90 - 4 = 205.53 pt, which is above the half of 149.77 and is
        // used.
        const double leftWidth = std::max(m_width - dateWidth - g.cellPadding, m_width / 2);
        // One height per line, at the same index as in lines; a long name may wrap and take more
        // than one row of text.
        std::vector<double> heights;
        double leftHeight = 0;
        for (const QString& line : lines) {
            heights.push_back(textHeight(line, info, leftWidth));
            leftHeight += heights.back();
        }
        // The taller side sets the height of the block, so the divider that follows clears both.
        const double height = std::max(leftHeight, textHeight(date, dateStyle, dateWidth));
        // left and width are captured as values of their own because naming m_left or m_width
        // inside would capture the writer itself, which no longer exists when the page is painted.
        blocks.push_back({height, [=, left = m_left, width = m_width](QPainter& painter, double top) {
                              double y = top;
                              for (qsizetype i = 0; i < lines.size(); ++i) {
                                  drawText(painter, QRectF(left, y, leftWidth, heights[size_t(i)]), Qt::AlignLeft, lines[i], info);
                                  y += heights[size_t(i)];
                              }
                              drawText(painter, QRectF(left + width - dateWidth, top, dateWidth, height),
                                       Qt::AlignRight | Qt::AlignTop, date, dateStyle);
                          }});
    }

    // Used before and after the table; only the space above differs between the two, the space
    // below being the same.
    void divider(double spaceBefore)
    {
        blocks.push_back(space(spaceBefore));
        blocks.push_back({kDividerThickness, [left = m_left, width = m_width](QPainter& painter, double top) {
                              painter.fillRect(QRectF(left, top, width, kDividerThickness), Qt::black);
                          }});
        blocks.push_back(space(g.afterDivider));
    }

    // One row for the headings, then one per item. A receipt without items still shows the heading
    // row.
    void lineTable(const ReceiptTicketData& receipt)
    {
        const TextStyle heading{g.tableHeading, true};
        tableRow({{Texts::products3(textLanguage()), heading, Qt::AlignLeft, {}},
                  {Texts::qty4(textLanguage()), heading, Qt::AlignHCenter, {}},
                  {Texts::up(textLanguage()), heading, Qt::AlignRight, {}},
                  {Texts::amount2(textLanguage()), heading, Qt::AlignRight, {}}},
                 true);
        const TextStyle plain{g.tableLine};
        for (const ReceiptLineItem& item : receipt.lines) {
            // The contents of a package, for example "- Coffee (x2)"; the list stays empty for a
            // plain item.
            QStringList contents;
            for (const ReceiptPackageChild& child : item.children)
                contents << QStringLiteral("- ") + child.name + QStringLiteral(" (x") + quantityText(child.quantity)
                                + QLatin1Char(')');
            // A package has its name in bold, to set it apart from its contents listed below in
            // the same cell.
            tableRow({{item.name, {g.tableLine, !item.children.empty()}, Qt::AlignLeft, contents},
                      {quantityText(item.quantity), plain, Qt::AlignHCenter, {}},
                      {documentAmount(item.unitPrice), plain, Qt::AlignRight, {}},
                      {documentAmount(item.lineTotal()), plain, Qt::AlignRight, {}}},
                     false);
        }
    }

    // Chooses the lines by the state of the sale; the first one called for is the large bold one.
    void totals(const ReceiptTicketData& receipt)
    {
        // A proforma has one total and nothing about payment, so the taxes, the amount received
        // and the change are all skipped.
        if (receipt.isProforma) {
            totalLine(QStringLiteral("Total :"), receipt.proformaTotal, true);
            return;
        }
        totalLine(Texts::totalWOVat(textLanguage()) + QStringLiteral(" :"), receipt.subtotal, true);
        if (receipt.taxes > 0)
            totalLine(QStringLiteral("Taxes :"), receipt.taxes);
        totalLine(Texts::totalWVat(textLanguage()) + QStringLiteral(" :"), receipt.total);
        totalLine(QStringLiteral("Montant Remis :"), receipt.amountReceived);
        // A remainder of zero is normally left out; showRemainingLine forces the line even then.
        if (receipt.remainingAmount > 0 || receipt.showRemainingLine)
            totalLine(QStringLiteral("Reste à Payer : "), receipt.remainingAmount);
        const double change = receipt.changeAmount();
        // The loyalty box depends on the change: without change it is not shown, even if points
        // were added.
        if (change > 0) {
            totalLine(QStringLiteral("Monnaie :"), change);
            if (receipt.changeCreditedToCard && receipt.loyaltyPointsAdded > 0)
                loyaltyBox(receipt.loyaltyPointsAdded);
        }
    }

    // The message is the last block of the column, so it follows the totals instead of having a
    // fixed place at the foot of the sheet.
    void footer(const QString& message)
    {
        blocks.push_back(space(g.beforeFooter));
        centredLine(message, {g.footer, true});
    }

private:
    struct Cell {
        QString text;
        TextStyle style;
        Qt::Alignment align;
        QStringList contents; // package contents, under the text
    };

    // Any language other than French gives the English texts.
    TextLanguage textLanguage() const { return m_language == ReceiptLanguage::french ? TextLanguage::french : TextLanguage::english; }

    // The height is measured at the full width, so a long address that wraps reserves room for all
    // its rows.
    void centredLine(const QString& text, const TextStyle& style)
    {
        const double height = textHeight(text, style, m_width);
        blocks.push_back({height, [=, left = m_left, width = m_width](QPainter& painter, double top) {
                              drawText(painter, QRectF(left, top, width, height), Qt::AlignHCenter | Qt::AlignTop, text, style);
                          }});
    }

    // Draws a word in capitals inside a rounded frame, centred across the column, and adds the
    // space below it.
    void markBox(const QString& word)
    {
        const TextStyle style{g.markText, true};
        // Capitals come before measuring, as they are usually wider than the small letters they
        // replace.
        const QString text = word.toUpper();
        // The frame fits the word but stops at the column's width. On A4 a word 120 pt wide gives
        // 121 inside and a box of 121 + 2 * 20 = 161 pt; a word too long for the column wraps, and
        // the height below is measured for that.
        const double innerWidth = std::min(textWidth(text, style) + 1, m_width - 2 * g.markPadX);
        const double innerHeight = textHeight(text, style, innerWidth);
        const QSizeF box(innerWidth + 2 * g.markPadX, innerHeight + 2 * g.markPadY);
        blocks.push_back({box.height(), [=, left = m_left, width = m_width, geometry = g](QPainter& painter, double top) {
                              const QRectF frame(left + (width - box.width()) / 2, top, box.width(), box.height());
                              painter.setPen(QPen(Qt::black, kMarkBorder));
                              painter.setBrush(Qt::NoBrush);
                              // A pen paints half its thickness on each side of the outline, so
                              // the frame is drawn 1 pt inside the box; the 2 pt border then stays
                              // within the block's height.
                              painter.drawRoundedRect(frame.adjusted(kMarkBorder / 2, kMarkBorder / 2, -kMarkBorder / 2,
                                                                     -kMarkBorder / 2),
                                                      kMarkRadius, kMarkRadius);
                              drawText(painter, frame.adjusted(geometry.markPadX, geometry.markPadY, -geometry.markPadX,
                                                               -geometry.markPadY),
                                       Qt::AlignCenter, text, style);
                          }});
        blocks.push_back(space(g.afterMark));
    }

    // Lays out one row of the table, all of whose cells share the height of the tallest. A row
    // must not have more cells than kColumnWeights has entries, because widths is read at the
    // cell's index.
    void tableRow(std::vector<Cell> cells, bool headingRow)
    {
        double weights = 0;
        for (double weight : kColumnWeights)
            weights += weight;
        std::vector<double> widths;
        // The weights add up to 7, so the product column takes 3/7 of the width: on A5, 299.53 * 3
        // / 7 is about 128.4 pt.
        for (double weight : kColumnWeights)
            widths.push_back(m_width * weight / weights);
        const double pad = g.cellPadding;
        const TextStyle contentStyle{g.packageLine, false, kPackageContentColor};

        double rowHeight = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Text height first, then a gap and a height for each content line. On A4, a name 12
            // pt high with two contents of 11 pt needs 12 + 2 * (2 + 11) = 38 pt, and 38 + 2 * 8 =
            // 54 pt with the padding.
            double height = textHeight(cells[i].text, cells[i].style, widths[i] - 2 * pad);
            for (const QString& content : cells[i].contents)
                height += kAbovePackageContent + textHeight(content, contentStyle, widths[i] - 2 * pad - g.packageIndent);
            rowHeight = std::max(rowHeight, height + 2 * pad);
        }
        // The painting below repeats the measuring above with the same widths and gaps; a change
        // to one must be made in the other, or text leaves its cell.
        blocks.push_back({rowHeight, [=, left = m_left, geometry = g](QPainter& painter, double top) {
                              double x = left;
                              for (size_t i = 0; i < cells.size(); ++i) {
                                  const QRectF cell(x, top, widths[i], rowHeight);
                                  // The shade goes first, since whatever is painted later covers
                                  // it: then the grid, then the text.
                                  if (headingRow)
                                      painter.fillRect(cell, kHeadingShade);
                                  painter.setPen(QPen(kGridColor, kGridLine));
                                  painter.setBrush(Qt::NoBrush);
                                  // Each cell draws its whole outline, so neighbouring cells draw
                                  // their common edge twice at the same place and it still looks
                                  // like one line.
                                  painter.drawRect(cell);
                                  const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
                                  const double textTop = inner.top();
                                  const double height = textHeight(cells[i].text, cells[i].style, inner.width());
                                  drawText(painter, QRectF(inner.left(), textTop, inner.width(), height),
                                           cells[i].align | Qt::AlignTop, cells[i].text, cells[i].style);
                                  double y = textTop + height;
                                  for (const QString& content : cells[i].contents) {
                                      y += kAbovePackageContent;
                                      // Only the left edge and the width of this rectangle are
                                      // used; the height is measured on the next line, once the
                                      // width is known.
                                      const QRectF line(inner.left() + geometry.packageIndent, y,
                                                        inner.width() - geometry.packageIndent, 0);
                                      const double lineHeight = textHeight(content, contentStyle, line.width());
                                      drawText(painter, QRectF(line.left(), y, line.width(), lineHeight),
                                               Qt::AlignLeft | Qt::AlignTop, content, contentStyle);
                                      y += lineHeight;
                                  }
                                  x += widths[i];
                              }
                          }});
    }

    // Sets a label and its amount at the two ends of a strip totalsWidth wide, which lies against
    // the right edge of the column.
    void totalLine(const QString& label, double amount, bool first = false)
    {
        // The gap goes before every line but the first, so none is left hanging after the last
        // one.
        if (m_totalLines++ > 0)
            blocks.push_back(space(g.betweenTotals));
        const TextStyle style{first ? g.firstTotal : g.otherTotal, first};
        const QString value = documentAmount(amount);
        const double valueWidth = textWidth(value, style) + 1;
        // The amount takes the width it needs and the label gets the rest: on A4 an amount of 71
        // pt leaves 200 - 71 = 129 pt. A long label therefore wraps, not the amount.
        const double labelWidth = g.totalsWidth - valueWidth;
        const double height = std::max(textHeight(label, style, labelWidth), textHeight(value, style, valueWidth));
        const double left = m_left + m_width - g.totalsWidth;
        blocks.push_back({height, [=, width = g.totalsWidth](QPainter& painter, double top) {
                              drawText(painter, QRectF(left, top, labelWidth, height), Qt::AlignLeft | Qt::AlignTop, label, style);
                              drawText(painter, QRectF(left + width - valueWidth, top, valueWidth, height),
                                       Qt::AlignRight | Qt::AlignTop, value, style);
                          }});
    }

    // Draws a framed note as wide as the totals: two centred title lines, then the points.
    void loyaltyBox(double points)
    {
        const TextStyle title{g.loyaltyText, true};
        const TextStyle plain{g.loyaltyText};
        const QStringList titles = {QStringLiteral("MONNAIE CRÉDITÉE SUR"), QStringLiteral("CARTE DE FIDÉLITÉ")};
        // Points are shown whole, halves rounding away from zero: 12.5 gives "13". Adding 0.0
        // turns a negative zero into a plain one, which would otherwise print as "-0".
        const QString pointsLine = QStringLiteral("Points ajoutés : ") + QString::number(std::round(points) + 0.0, 'f', 0);
        const double inner = g.totalsWidth - 2 * g.loyaltyPadding;
        // Padding above and below, the gap under the titles and the three texts. On A4 with texts
        // of 11 pt that is 16 + 4 + 33 = 53 pt, and the painting moves down by the same steps.
        double height = 2 * g.loyaltyPadding + kLoyaltyTitleGap + textHeight(pointsLine, plain, inner);
        for (const QString& line : titles)
            height += textHeight(line, title, inner);
        const double left = m_left + m_width - g.totalsWidth;
        blocks.push_back(space(kAboveLoyaltyBox));
        blocks.push_back({height, [=, width = g.totalsWidth, pad = g.loyaltyPadding](QPainter& painter, double top) {
                              const QRectF frame(left, top, width, height);
                              painter.setPen(QPen(Qt::black, 0.5));
                              painter.setBrush(Qt::NoBrush);
                              painter.drawRoundedRect(frame, kLoyaltyRadius, kLoyaltyRadius);
                              double y = top + pad;
                              for (const QString& line : titles) {
                                  const double lineHeight = textHeight(line, title, inner);
                                  drawText(painter, QRectF(left + pad, y, inner, lineHeight), Qt::AlignHCenter, line, title);
                                  y += lineHeight;
                              }
                              y += kLoyaltyTitleGap;
                              drawText(painter, QRectF(left + pad, y, inner, textHeight(pointsLine, plain, inner)),
                                       Qt::AlignLeft, pointsLine, plain);
                          }});
    }

    const Geometry& g;
    ReceiptLanguage m_language;
    double m_left;
    double m_width;
    // Counts the total lines so far, which tells totalLine whether a gap is due.
    int m_totalLines = 0;
};

} // namespace

// All layout is done here, so the receipt and the merchant are not needed again when pages are
// painted.
A4ReceiptDocument::A4ReceiptDocument(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant,
                                     ReceiptLanguage language, ReceiptDocumentPaper paper)
{
    // The paper changes only the sizes; the sections and the sheet stay the same.
    const Geometry& geometry = paper == ReceiptDocumentPaper::a5 ? kA5 : kA4;
    DocumentWriter writer(geometry, language);
    writer.header(merchant);
    writer.marks(receipt);
    writer.information(receipt);
    writer.divider(geometry.beforeHeaderDivider);
    writer.lineTable(receipt);
    writer.divider(geometry.beforeTableDivider);
    writer.totals(receipt);
    writer.footer(receipt.footerMessage);

    // The vertical margins bound the blocks on a sheet: on A4 from 40 pt below the top to 40 pt
    // above the bottom. The blocks are moved out, so the writer must not be used after this.
    m_pages = flow(std::move(writer.blocks), geometry.verticalMargin, kSheetHeight - geometry.verticalMargin);
}

A4ReceiptDocument::~A4ReceiptDocument() = default;

int A4ReceiptDocument::pageCount() const
{
    return int(m_pages.size());
}

void A4ReceiptDocument::paintPage(QPainter& painter, int index) const
{
    document_blocks::paintPage(m_pages, painter, index);
}
