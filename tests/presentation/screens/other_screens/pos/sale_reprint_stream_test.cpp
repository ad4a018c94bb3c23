/*
 * Feeds small sales to saleReprintBytes and reads the printer bytes it returns, then checks the
 * functions that choose the footer, the code table and the unit price. Each case starts from a
 * fresh sale() of 8500 and changes a field or two, so a failure points at that change. Text is
 * searched for in the raw stream, and amounts are read back by the label printed before them.
 */
#include "app/presentation/screens/other_screens/pos/sale_reprint_stream.h"

#include <gtest/gtest.h>

namespace {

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
    // The two amounts add up to the subtotal below (5000 + 3500 = 8500). Cases that replace the
    // lines leave the subtotal alone, so they check only the text of the lines.
    in.lines = {product(QStringLiteral("Riz"), 1, 5000), product(QStringLiteral("Huile"), 1, 3500)};
    in.subTotal = 8500;
    in.paid = 8500;
    in.footer = QStringLiteral("Merci");
    return in;
}

bool has(const QByteArray& stream, const char* text)
{
    return stream.contains(QByteArray(text));
}

// The bytes of the amount printed right after label (the next printable run).
QByteArray amountAfter(const QByteArray& stream, const QByteArray& label)
{
    const qsizetype at = stream.indexOf(label);
    // The text returned for a missing label has no digits, so it cannot pass for an expected
    // amount.
    if (at < 0)
        return "<no label>";
    qsizetype i = at + label.size();
    // Skip the column's position and style commands: ESC $ nL nH, then any ESC/GS/FS commands.
    while (i < stream.size() && !(stream[i] >= '0' && stream[i] <= '9'))
        ++i;
    // Only an unbroken run of digits is taken. An amount printed as "1 500" would come back as
    // "1", so expecting "1500" also checks that thousands are not separated.
    qsizetype end = i;
    while (end < stream.size() && stream[end] >= '0' && stream[end] <= '9')
        ++end;
    return stream.mid(i, end - i);
}

} // namespace

TEST(SaleReprintStreamTest, TheStreamByCase)
{
    const QByteArray head("\x1B\x40", 2);
    const QByteArray cut("\x1D\x56\x01", 3);
    // 0x85 is "à" in the CP850 table. The label is searched for as printed bytes, not as UTF-8.
    const QByteArray remainingLabel = QByteArray("Reste \x85 Payer :");

    SaleReprintInput change = sale();
    // 10000 paid for 8500 leaves nothing to pay and gives 1500 back.
    change.paid = 10000;
    QByteArray stream = saleReprintBytes(change);
    EXPECT_TRUE(stream.startsWith(head));
    EXPECT_TRUE(stream.endsWith(cut));
    EXPECT_EQ(amountAfter(stream, remainingLabel), "0");
    EXPECT_EQ(amountAfter(stream, "Monnaie :"), "1500");
    EXPECT_FALSE(has(stream, "Taxes :")) << "no tax, no row";

    SaleReprintInput credit = sale();
    credit.paid = 5000;
    // The field says 0 but the ticket must show 3500, so the remainder comes from 8500 - 5000 and
    // not from this field.
    credit.remaining = 0;
    stream = saleReprintBytes(credit);
    EXPECT_EQ(amountAfter(stream, remainingLabel), "3500");
    EXPECT_FALSE(has(stream, "Monnaie :"));

    SaleReprintInput taxed = sale();
    taxed.tax = 1530;
    EXPECT_EQ(amountAfter(saleReprintBytes(taxed), "Taxes :"), "1530");

    SaleReprintInput copy = sale();
    copy.isCopy = true;
    stream = saleReprintBytes(copy);
    EXPECT_TRUE(has(stream, "COPIE"));
    EXPECT_FALSE(has(stream, "Merci")) << "a copy has no footer";
    EXPECT_FALSE(has(saleReprintBytes(sale()), "COPIE"));

    SaleReprintInput defaultFooter = sale();
    // A footer of spaces counts as none and gives the default sentence, as a missing one does.
    // Other footers are only trimmed.
    defaultFooter.footer = reprintFooter(QStringLiteral("   "));
    defaultFooter.paper = PaperSize::mm80;
    EXPECT_TRUE(has(saleReprintBytes(defaultFooter), "MERCI DE VOTRE FIDELITE, A BIENTOT !"));
    EXPECT_EQ(reprintFooter(std::nullopt), QStringLiteral("MERCI DE VOTRE FIDELITE, A BIENTOT !"));
    EXPECT_EQ(reprintFooter(QStringLiteral(" Bonne journée ")), QStringLiteral("Bonne journée"));

    SaleReprintInput noFeed = sale();
    noFeed.bottomFeedLines = 0;
    // With no feed lines the cut follows the footer's own line end directly.
    EXPECT_TRUE(saleReprintBytes(noFeed).endsWith(QByteArray("Merci\n") + cut));

    SaleReprintInput accents = sale();
    accents.lines = {product(QStringLiteral("Crème brûlée"), 2, 1500)};
    stream = saleReprintBytes(accents);
    // The literal is split before the last "e", which would otherwise be read as one more hex
    // digit of \x82. The 12 counts bytes, one for each character.
    EXPECT_TRUE(stream.contains(QByteArray("Cr\x8Ame br\x96l\x82" "e", 12))) << "è as 8A, û as 96";

    SaleReprintInput longName = sale();
    longName.lines = {product(QStringLiteral("Lait concentré"), 1, 500)};
    // The name is cut after twelve characters, so "Lait concent" is there and the "r" that follows
    // is not.
    EXPECT_TRUE(saleReprintBytes(longName).contains("Lait concent"));
    EXPECT_FALSE(saleReprintBytes(longName).contains("Lait concentr"));

    SaleReprintInput gift = sale();
    gift.isGift = true;
    EXPECT_TRUE(has(saleReprintBytes(gift), "OFFERT (GIFT)"));
}

TEST(SaleReprintStreamTest, CodeTablesAndUnitPrices)
{
    // Spaces and letter case in the stored name do not matter, and a table that is not supported,
    // such as UTF8, falls back to CP850.
    for (const auto& [stored, table] : {std::pair{"cp437", "CP437"}, std::pair{" CP1252 ", "CP1252"}, std::pair{"CP850", "CP850"},
                                        std::pair{"UTF8", "CP850"}, std::pair{"", "CP850"}})
        EXPECT_EQ(reprintCodeTable(QString::fromLatin1(stored)), QString::fromLatin1(table)) << stored;

    SaleProduct line = product(QStringLiteral("Riz"), 1, 1000);
    EXPECT_EQ(reprintUnitPrice(line), 1000);
    line.promoPrice = 800;
    EXPECT_EQ(reprintUnitPrice(line), 800);
    line.promoPrice = 1200;
    EXPECT_EQ(reprintUnitPrice(line), 1000) << "a promotion above the price is ignored";
    // Without a price of its own the line takes the promotion, even the 1200 that was ignored
    // against 1000. With neither, the price is 0.
    line.productAmount = 0;
    EXPECT_EQ(reprintUnitPrice(line), 1200);
    line.promoPrice.reset();
    EXPECT_EQ(reprintUnitPrice(line), 0);
}
