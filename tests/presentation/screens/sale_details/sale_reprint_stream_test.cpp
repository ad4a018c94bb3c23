/*
 * Checks the two forms a reprinted sale receipt takes from the same SaleReprintInput: a list of
 * layout lines for a terminal, and a raw ESC/POS byte stream for a receipt printer. sale() gives a
 * settled sale that the cases then alter. describe() turns the terminal lines into short strings,
 * so that a whole receipt is compared in order, breaks included. The stream is searched for byte
 * patterns instead, and amountAfter() reads back the amount printed beside a label. The last test
 * covers two small helpers, the choice of a code table and of a unit price.
 */
#include "app/presentation/screens/sale_details/sale_reprint_stream.h"
#include "app/presentation/screens/sale_details/sale_terminal_receipt.h"
#include "app/services/printing/landi_receipt_layout.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The amount is the price of one unit, not of the line: 2.5 units at 333.3 come out as 834 in the
// receipt's amount column.
SaleProduct product(const QString& name, double quantity, double amount)
{
    SaleProduct line;
    line.name = name;
    line.quantity = quantity;
    line.productAmount = amount;
    return line;
}

// A sale of 8500 in two lines.
SaleReprintInput sale()
{
    SaleReprintInput in;
    in.merchantName = QStringLiteral("Boutique Awa");
    in.address = QStringLiteral("Rue 12, Lomé");
    in.telephone = QStringLiteral("90 00 00 00");
    in.sellerName = QStringLiteral("awa");
    in.reference = QStringLiteral("10000004");
    in.date = QDateTime(QDate(2026, 12, 16), QTime(10, 5, 9));
    in.lines = {product(QStringLiteral("Riz"), 1, 5000), product(QStringLiteral("Huile"), 1, 3500)};
    // The totals are given, not summed from the lines. A case that replaces the lines keeps 8500
    // here unless it sets these fields too.
    in.subTotal = 8500;
    in.paid = 8500;
    in.footer = QStringLiteral("Merci");
    return in;
}

bool has(const QByteArray& stream, const char* text)
{
    // This compares raw bytes, so the text must be plain ASCII or already written in the printer's
    // code table. It ends at its first zero byte.
    return stream.contains(QByteArray(text));
}

// The amount printed in the row of label: the digits, with the blanks that group them, that end
// the row (the commands placing the column come before them).
QByteArray amountAfter(const QByteArray& stream, const QByteArray& label)
{
    // The row must end with a newline, from which the amount is read backwards. For a row ending
    // in "1 500" the scan takes 0, 0, 5, then the blank because a digit stands before it, then 1,
    // and stops at whatever precedes. The k > at test keeps it from running back past the label.
    const qsizetype at = stream.indexOf(label);
    if (at < 0)
        return "<no label>";
    const qsizetype end = stream.indexOf('\n', at);
    const auto digit = [&](qsizetype k) { return k > at && stream[k] >= '0' && stream[k] <= '9'; };
    qsizetype start = end;
    while (digit(start - 1) || (stream[start - 1] == ' ' && digit(start - 2)))
        --start;
    return stream.mid(start, end - start);
}

// One terminal line in short: "T<align><font>[b] text", "B<n>" for a break, "D" for the rule,
// "C<font>[b] a|b|c w1,2,2" for columns.
QString describe(const LandiLineText& line)
{
    if (line.type == LineTextType::lineBreak)
        return QStringLiteral("B%1").arg(line.lineBreak);
    if (line.type == LineTextType::drawLine)
        return QStringLiteral("D");
    // Bold shows as a b right after the font size, so "Tc30b" is centred, size 30, bold.
    const QString bold = line.isBold ? QStringLiteral("b") : QString();
    if (line.textColumn) {
        QStringList weights;
        for (int w : line.textColumn->weights)
            weights << QString::number(w);
        // The last three values go in through one arg() call, which fills their places together.
        // Chained calls would also replace a "%3" that happened to stand in a product name.
        return QStringLiteral("C%1%2 %3 w%4").arg(line.fontsize).arg(bold, line.textColumn->texts.join(QLatin1Char('|')), weights.join(QLatin1Char(',')));
    }
    // An alignment other than centre or right reads as l, and a line without content gives an
    // empty text after the blank.
    const char* align = line.align == LineTextAlign::center ? "c" : line.align == LineTextAlign::right ? "r" : "l";
    return QStringLiteral("T%1%2%3 %4").arg(QLatin1String(align)).arg(line.fontsize).arg(bold, line.content.value_or(QString()));
}

QStringList describe(const std::vector<LandiLineText>& lines)
{
    QStringList out;
    for (const LandiLineText& line : lines)
        out << describe(line);
    return out;
}

} // namespace

TEST(SaleTerminalReceiptTest, TheLinesOfASaleAndOfACopyOnAZcsTerminal)
{
    SaleReprintInput in = sale();
    // Fractions show the rounding: the unit price 333.3 prints as 334, and 2.5 x 333.3 = 833.25 as
    // 834. The amount comes from the exact price, since 2.5 x 334 would give 835. The name is cut
    // to 14 characters, the width to which the shorter names are padded.
    in.lines.push_back(product(QStringLiteral("Savon de Marseille XL"), 2.5, 333.3));
    in.subTotal = 9333.25;
    in.tax = 166.5;
    in.paid = 9000;
    in.remaining = 499.2;
    in.bottomFeedLines = 3;
    // The subtotal 9333.25 prints as 9 333, yet the remainder 499.2 prints as 500. The total with
    // tax is 9333.25 + 166.5 = 9499.75, shown as 9 500. The closing B3 is bottomFeedLines.
    const QStringList full = {
        QStringLiteral("Tc30b Boutique Awa"), QStringLiteral("B1"),
        QStringLiteral("Tc26 Rue 12, Lomé"), QStringLiteral("B1"),
        QStringLiteral("Tc26 Tel : 90 00 00 00"),
        QStringLiteral("Tl26  "),
        QStringLiteral("Tl26 No Ticket : 10000004"), QStringLiteral("B1"),
        QStringLiteral("Tl26 Vendeur : awa"), QStringLiteral("B1"),
        QStringLiteral("Tl26 Date: 16/12/2026 10:05:09"),
        QStringLiteral("Tl26  "),
        QStringLiteral("C22b PRODUITS|QTE|PU|MONTANT w2,1,2,2"),
        QStringLiteral("C22 Riz           |1|5 000|5 000 w2,1,2,2"),
        QStringLiteral("C22 Huile         |1|3 500|3 500 w2,1,2,2"),
        QStringLiteral("C22 Savon de Marse|2.5|334|834 w2,1,2,2"),
        QStringLiteral("D"),
        QStringLiteral("C22 |Total HT :|9 333 w1,2,2"),
        QStringLiteral("C22 |Taxes :|167 w1,2,2"),
        QStringLiteral("C22 |Total TTC :|9 500 w1,2,2"),
        QStringLiteral("C22 |Montant Remis :|9 000 w1,3,2"),
        QStringLiteral("C22 |Reste à Payer : |500 w1,3,2"),
        QStringLiteral("B2"), QStringLiteral("B2"),
        QStringLiteral("Tc22 Merci"),
        QStringLiteral("B3"),
    };
    EXPECT_EQ(describe(saleTerminalReceiptLines(in, {})), full);

    // A gift copy for an English session on a wide ZCS printer with a customer and no tax.
    in.french = false;
    in.isCopy = true;
    in.isGift = true;
    in.customerName = QStringLiteral("Kofi Mensah");
    in.tax = 0;
    in.paid = 0;
    in.remaining = 0;
    // Only the first product stays, but the subtotal is untouched: the totals below still read 9
    // 333 and do not follow the lines.
    in.lines.resize(1);
    in.bottomFeedLines = 0;
    // Against the first receipt, the breaks between header lines are gone, the column rows use
    // size 26 and the name cell is wider. The zero tax drops its row, a copy drops the footer, and
    // a feed of zero still gives a B0 line. Part of the labels and the date order follow the
    // session's language, the others stay French.
    const QStringList copy = {
        QStringLiteral("Tc30b Boutique Awa"),
        QStringLiteral("Tc26 Rue 12, Lomé"),
        QStringLiteral("Tc26 Tel : 90 00 00 00"),
        QStringLiteral("Tc25b GIFT"), QStringLiteral("B1"),
        QStringLiteral("Tc30b COPIE"), QStringLiteral("B2"),
        QStringLiteral("Tl26 Ticket no : 10000004"),
        QStringLiteral("Tl26 Seller : awa"),
        QStringLiteral("Tl26 Customer : Kofi Mensah"),
        QStringLiteral("Tl26 Date: 12/16/2026 10:05:09"),
        QStringLiteral("Tl26  "),
        QStringLiteral("C26b PRODUCTS|QTY|UP|AMOUNT w2,1,2,2"),
        QStringLiteral("C26 Riz                  |1|5 000|5 000 w2,1,2,2"),
        QStringLiteral("D"),
        QStringLiteral("C26 |Total w/o VAT :|9 333 w0,2,2"),
        QStringLiteral("C26 |Total w/ VAT :|9 333 w0,2,2"),
        QStringLiteral("C26 |Montant Remis :|0 w0,3,2"),
        QStringLiteral("C26 |Reste à Payer : |0 w0,3,2"),
        QStringLiteral("B1"),
        QStringLiteral("B0"),
    };
    EXPECT_EQ(describe(saleTerminalReceiptLines(in, {.columns = 72, .zcs = true})), copy);
}

TEST(SaleTerminalReceiptTest, ColumnsAndDefaultFeedFromTheTerminal)
{
    // A column takes 8 dots: 384 / 8 = 48 and 576 / 8 = 72. A terminal that gives no width is
    // treated as the narrow one.
    const struct {
        std::optional<int> width;
        int columns;
    } widths[] = {{384, 48}, {576, 72}, {std::nullopt, 48}};
    for (const auto& c : widths)
        EXPECT_EQ(LandiReceiptSettings::columnsForWidth(c.width), c.columns);
    // The model is matched in either case and inside a longer name. Another model, or none, gets 3
    // lines.
    EXPECT_EQ(saleTerminalReceiptDefaultFeed(QStringLiteral("LANDI m20se")), 5);
    EXPECT_EQ(saleTerminalReceiptDefaultFeed(QStringLiteral("M20")), 5);
    EXPECT_EQ(saleTerminalReceiptDefaultFeed(QStringLiteral("C20")), 3);
    EXPECT_EQ(saleTerminalReceiptDefaultFeed(std::nullopt), 3);
}

TEST(SaleReprintStreamTest, TheStreamByCase)
{
    // ESC @ resets the printer, so the stream must open with it; GS V 1 cuts the paper and must
    // come last.
    const QByteArray head("\x1B\x40", 2);
    const QByteArray cut("\x1D\x56\x01", 3);
    // 85 is à in CP850, the table used when none is chosen.
    const QByteArray remainingLabel = QByteArray("Reste \x85 Payer :");

    SaleReprintInput change = sale();
    // 10000 handed over for 8500 leaves 1 500 to give back, and the remainder stays at 0 instead
    // of going negative.
    change.paid = 10000;
    QByteArray stream = saleReprintBytes(change);
    EXPECT_TRUE(stream.startsWith(head));
    EXPECT_TRUE(stream.endsWith(cut));
    EXPECT_EQ(amountAfter(stream, remainingLabel), "0");
    EXPECT_EQ(amountAfter(stream, "Monnaie :"), "1 500");
    EXPECT_FALSE(has(stream, "Taxes :")) << "no tax, no row";

    SaleReprintInput credit = sale();
    credit.paid = 5000;
    // The stream works out the debt from the total and what was paid: 8500 - 5000 = 3 500,
    // although the field says 0.
    credit.remaining = 0;
    stream = saleReprintBytes(credit);
    EXPECT_EQ(amountAfter(stream, remainingLabel), "3 500");
    EXPECT_FALSE(has(stream, "Monnaie :"));

    SaleReprintInput taxed = sale();
    taxed.tax = 1530;
    EXPECT_EQ(amountAfter(saleReprintBytes(taxed), "Taxes :"), "1 530");

    SaleReprintInput copy = sale();
    copy.isCopy = true;
    stream = saleReprintBytes(copy);
    EXPECT_TRUE(has(stream, "COPIE"));
    EXPECT_FALSE(has(stream, "Merci")) << "a copy has no footer";
    EXPECT_FALSE(has(saleReprintBytes(sale()), "COPIE"));

    SaleReprintInput defaultFooter = sale();
    // A footer of blanks counts as none and gives the default sentence. That sentence has 36
    // characters and is looked for unbroken, here on 80 mm paper.
    defaultFooter.footer = reprintFooter(QStringLiteral("   "));
    defaultFooter.paper = PaperSize::mm80;
    EXPECT_TRUE(has(saleReprintBytes(defaultFooter), "MERCI DE VOTRE FIDELITE, A BIENTOT !"));
    EXPECT_EQ(reprintFooter(std::nullopt), QStringLiteral("MERCI DE VOTRE FIDELITE, A BIENTOT !"));
    EXPECT_EQ(reprintFooter(QStringLiteral(" Bonne journée ")), QStringLiteral("Bonne journée"));

    SaleReprintInput noFeed = sale();
    noFeed.bottomFeedLines = 0;
    // With no feed the cut follows the footer's own newline directly.
    EXPECT_TRUE(saleReprintBytes(noFeed).endsWith(QByteArray("Merci\n") + cut));

    SaleReprintInput accents = sale();
    accents.lines = {product(QStringLiteral("Crème brûlée"), 2, 1500)};
    stream = saleReprintBytes(accents);
    // The literal is split after 82 because the e that follows is a hexadecimal digit and would be
    // read into the escape. 12 is the length in bytes, one for each letter or blank.
    EXPECT_TRUE(stream.contains(QByteArray("Cr\x8Ame br\x96l\x82" "e", 12))) << "è as 8A, û as 96";

    SaleReprintInput longName = sale();
    // On the default paper the name column holds 12 characters: "Lait concent" fits and the next
    // letter must be gone.
    longName.lines = {product(QStringLiteral("Lait concentré"), 1, 500)};
    EXPECT_TRUE(saleReprintBytes(longName).contains("Lait concent"));
    EXPECT_FALSE(saleReprintBytes(longName).contains("Lait concentr"));

    SaleReprintInput gift = sale();
    gift.isGift = true;
    EXPECT_TRUE(has(saleReprintBytes(gift), "OFFERT (GIFT)"));
}

TEST(SaleReprintStreamTest, CodeTablesAndUnitPrices)
{
    // The stored name is trimmed and put in capitals before it is compared. A name outside the
    // known tables, or an empty one, falls back to CP850.
    for (const auto& [stored, table] : {std::pair{"cp437", "CP437"}, std::pair{" CP1252 ", "CP1252"}, std::pair{"CP850", "CP850"},
                                        std::pair{"UTF8", "CP850"}, std::pair{"", "CP850"}})
        EXPECT_EQ(reprintCodeTable(QString::fromLatin1(stored)), QString::fromLatin1(table)) << stored;

    SaleProduct line = product(QStringLiteral("Riz"), 1, 1000);
    EXPECT_EQ(reprintUnitPrice(line), 1000);
    line.promoPrice = 800;
    EXPECT_EQ(reprintUnitPrice(line), 800);
    line.promoPrice = 1200;
    EXPECT_EQ(reprintUnitPrice(line), 1000) << "a promotion above the price is ignored";
    // With no price to compare with, the promotion of 1200 that was refused just above is taken.
    // Without either, the unit price is 0 and not an error.
    line.productAmount = 0;
    EXPECT_EQ(reprintUnitPrice(line), 1200);
    line.promoPrice.reset();
    EXPECT_EQ(reprintUnitPrice(line), 0);
}
