// The receipt for a terminal's built-in printer: one whole receipt against its expected lines,
// then the rules that change with the printer width, the kind of receipt and the terminal family.
#include "app/services/printing/landi_receipt_layout.h"
#include "support/fixtures.h"
#include "support/receipt_samples.h"

#include <gtest/gtest.h>

namespace {

// Shared by every receipt in this file, so the differences between the tests come from the
// receipt, the settings and the language.
const ReceiptMerchant kMerchant = sampleMerchant();

// Builds a fresh layout for each call. The settings are given in braces as columns, device type
// and stored bottom feed, where an empty feed leaves the choice to the device.
std::vector<LandiLineText> build(const ReceiptTicketData& receipt, LandiReceiptSettings settings,
                                 ReceiptLanguage language = ReceiptLanguage::french, bool extraTopSeparator = false)
{
    return LandiReceiptLayout(settings, language).build(receipt, kMerchant, extraTopSeparator);
}

// One line map per text line, for fixtures people can read.
QString linesText(const std::vector<LandiLineText>& lines)
{
    // Each line ends with a newline, the last one included, so the fixture file has to end with
    // one as well.
    QString text;
    for (const LandiLineText& line : lines)
        text += line.toJson() + QLatin1Char('\n');
    return text;
}

// Returns the first match in receipt order, or null. The start may be that of the content or of
// either of the first two columns, since a row can carry its label in the second one. The pointer
// leads into the given vector, so the vector must outlive it.
const LandiLineText* findText(const std::vector<LandiLineText>& lines, const QString& start)
{
    for (const LandiLineText& line : lines) {
        if ((line.content && line.content->startsWith(start))
            || (line.textColumn && line.textColumn->texts.size() > 1 && line.textColumn->texts[1].startsWith(start))
            || (line.textColumn && line.textColumn->texts.value(0).startsWith(start)))
            return &line;
    }
    return nullptr;
}

// The line after the one that starts with `start`.
const LandiLineText* after(const std::vector<LandiLineText>& lines, const QString& start)
{
    // back() is reached only once a line was found, so an empty receipt gives null, as does a
    // match on the last line. found + 1 relies on the vector keeping its lines side by side.
    const LandiLineText* found = findText(lines, start);
    return found && found != &lines.back() ? found + 1 : nullptr;
}

} // namespace

TEST(LandiReceiptLayoutTest, ASaleOnA48ColumnLandiTerminal)
{
    // No bottom feed is stored here, so the last line of the fixture shows the landi default.
    const auto lines = build(sampleSale(), {48, DeviceType::landi, std::nullopt});
    EXPECT_EQ(linesText(lines).toStdString(), QString::fromUtf8(readFixture(QStringLiteral("receipts/landi_sale_fr.jsonl"))).toStdString());
    EXPECT_EQ(rec::dump(LandiReceiptLayout::config(sampleSale())), QStringLiteral(R"({"openDrawer":true})"));
}

TEST(LandiReceiptLayoutTest, ThePrinterWidthSetsTheRowSizesAndNameWidths)
{
    // 384 dots give 48 columns and 576 give 72, that is 8 dots to a character; an unknown width
    // counts as 48 columns. The wider paper gets larger text as well as longer names: 14
    // characters in 48 columns, 21 in 72.
    const struct {
        std::optional<int> dots;
        int columns, rowSize, packageSize, nameWidth, packageNameWidth;
    } cases[] = {
        {384, 48, 22, 20, 14, 24},
        {576, 72, 24, 22, 21, 36},
        {std::nullopt, 48, 22, 20, 14, 24},
        {380, 48, 22, 20, 14, 24}, // 47.5 characters round to 48
    };
    for (const auto& c : cases) {
        const int columns = LandiReceiptSettings::columnsForWidth(c.dots);
        EXPECT_EQ(columns, c.columns);
        const auto lines = build(sampleSale(), {columns, DeviceType::landi, std::nullopt});
        const LandiLineText* rice = findText(lines, QStringLiteral("Riz"));
        const LandiLineText* pack = findText(lines, QStringLiteral("Pack"));
        const LandiLineText* content = findText(lines, QStringLiteral("-  Caf"));
        // The pointers are read right below, so a missing row has to end the test here.
        ASSERT_TRUE(rice && pack && content) << columns;
        EXPECT_EQ(rice->fontsize, c.rowSize);
        // The last argument cuts a name that is too long. "Riz parfumé 5kg" has 15 characters: it
        // loses its final "g" at width 14 and gains six spaces at width 21.
        EXPECT_EQ(rice->textColumn->texts[0], QStringLiteral("Riz parfumé 5kg").leftJustified(c.nameWidth, QLatin1Char(' '), true));
        EXPECT_EQ(pack->textColumn->texts[0].size(), c.packageNameWidth);
        EXPECT_EQ(content->fontsize, c.packageSize);
        // An article inside a package is indented with a dash, follows the ordinary name width and
        // not the package one, and has dashes in its last two columns.
        EXPECT_EQ(content->textColumn->texts, (QStringList{QStringLiteral("-  Café moulu").leftJustified(c.nameWidth, QLatin1Char(' '), true),
                                                           QStringLiteral("1"), QStringLiteral("---"), QStringLiteral("---")}));
        EXPECT_EQ(findText(lines, QStringLiteral("PRODUITS"))->fontsize, c.rowSize);
    }
}

TEST(LandiReceiptLayoutTest, AProformaHasOnlyItsTotalNoFooterAndLeavesTheDrawerShut)
{
    ReceiptTicketData proforma = sampleSale();
    proforma.isProforma = true;
    // The amount is grouped by thousands on paper, so 14000 must read "14 000".
    proforma.proformaTotal = 14000;
    const auto lines = build(proforma, {48, DeviceType::landi, std::nullopt});
    ASSERT_NE(findText(lines, QStringLiteral("Total :")), nullptr);
    EXPECT_EQ(findText(lines, QStringLiteral("Total :"))->textColumn->texts[2], QStringLiteral("14 000"));
    for (const char* gone : {"Total HT", "Taxes", "Montant Remis", "Reste", "Monnaie", "Points", "MERCI"})
        EXPECT_EQ(findText(lines, QString::fromUtf8(gone)), nullptr) << gone;
    // The drawer key is absent altogether, not sent as false.
    EXPECT_EQ(rec::dump(LandiReceiptLayout::config(proforma)), QStringLiteral("{}"));
}

TEST(LandiReceiptLayoutTest, ACopyIsMarkedAndKeepsNoBlankLineAfterTheTelephone)
{
    const auto original = build(sampleSale(), {48, DeviceType::landi, std::nullopt});
    EXPECT_EQ(after(original, QStringLiteral("Tel : "))->content, QStringLiteral(" "));

    // copyWith() without arguments is enough to turn the sale into a copy. English is chosen to
    // show that the mark and the labels follow the language.
    const auto copy = build(sampleSale().copyWith(), {48, DeviceType::landi, std::nullopt}, ReceiptLanguage::english);
    const LandiLineText* mark = after(copy, QStringLiteral("Tel : "));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->content, QStringLiteral("COPY"));
    EXPECT_EQ(mark->fontsize, 25);
    EXPECT_TRUE(mark->isBold);
    // mark points into the copy's lines, so mark[1] is the line printed right after it.
    EXPECT_EQ(mark[1].type, LineTextType::lineBreak);
    EXPECT_EQ(mark[1].lineBreak, 2);
    EXPECT_NE(findText(copy, QStringLiteral("Ticket no : V-0042")), nullptr);
    // The 13 can only be a day, so this fixes the English order as month first.
    EXPECT_NE(findText(copy, QStringLiteral("Date: 12/13/2026 20:07:33")), nullptr);
}

TEST(LandiReceiptLayoutTest, ZcsTerminalsGetTheTighterLayout)
{
    const auto zcs = build(sampleSale(), {48, DeviceType::zcs, std::nullopt});
    // On this family the line after each header is again text, with no line break between them.
    for (const char* header : {"Boutique Awa", "Rue 12", "No Ticket", "Vendeur", "Caissier", "Client"})
        EXPECT_EQ(after(zcs, QString::fromUtf8(header))->type, LineTextType::text) << header;
    // The first of the three columns gets weight 0, which leaves the row to the other two, shared
    // 3 to 2.
    EXPECT_EQ(findText(zcs, QStringLiteral("Total HT"))->textColumn->weights, (std::vector<int>{0, 3, 2}));
    const LandiLineText* footer = findText(zcs, QStringLiteral("MERCI"));
    // Index -1 is the line printed just before the footer, reached through the same pointer into
    // the vector.
    EXPECT_EQ(footer[-1].lineBreak, 1);
    EXPECT_EQ(zcs.back().type, LineTextType::lineBreak);
    EXPECT_EQ(zcs.back().lineBreak, 2);

    // A stored feed wins over the device's default, even when it is 0: zero means no feed, not an
    // unset value. Without one, landi feeds 5 lines, wiseeasy 10 and zcs 2.
    const struct {
        DeviceType device;
        std::optional<int> stored;
        int feed;
    } feeds[] = {{DeviceType::landi, std::nullopt, 5}, {DeviceType::wiseeasy, std::nullopt, 10},
                 {DeviceType::zcs, std::nullopt, 2},   {DeviceType::landi, 0, 0},
                 {DeviceType::zcs, 12, 12}};
    for (const auto& f : feeds)
        EXPECT_EQ(build(sampleSale(), {48, f.device, f.stored}).back().lineBreak, f.feed) << enumText(f.device).toStdString();
}

TEST(LandiReceiptLayoutTest, AnExtraTopSeparatorOpensTheReceipt)
{
    const auto lines = build(sampleSale(), {48, DeviceType::landi, std::nullopt}, ReceiptLanguage::french, true);
    // The lines are read by index below, so a shorter receipt has to stop the test first.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].type, LineTextType::drawLine);
    EXPECT_EQ(lines[1].type, LineTextType::lineBreak);
    EXPECT_EQ(lines[1].lineBreak, 2);
    EXPECT_EQ(lines[2].content, QStringLiteral("Boutique Awa"));
}
