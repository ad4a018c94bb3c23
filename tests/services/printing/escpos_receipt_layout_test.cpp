/*
 * Checks whole receipts as the byte stream sent to a ticket printer. Two of them are compared byte
 * for byte with annotated fixture files; the others start from the French sale, change a few
 * fields and look for fragments, beginnings or endings. Receipts pass through build(), which
 * combines settings, language, merchant and printer profile. Accented letters in the expectations
 * are code table bytes, not UTF-8, so the chosen table affects nearly every comparison.
 */
#include "app/services/printing/escpos_receipt_layout.h"

#include "app/services/printing/code_table.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Reads a byte-stream fixture: hex bytes, "text" in quotes, comments from # to the end of line.
QByteArray readEscPosFixture(const QString& name)
{
    const QByteArray source = readFixture(name);
    QByteArray bytes;
    qsizetype i = 0;
    while (i < source.size()) {
        const char ch = source[i];
        // Stops at the line end, which the next round skips as white space. A # inside quotes is
        // plain text, because the quote branch jumps over the whole string.
        if (ch == '#') {
            while (i < source.size() && source[i] != '\n')
                ++i;
        } else if (ch == '"') {
            // There is no escape sign, so a quote within text has to be written as hex 22. Quoted
            // bytes are copied unchanged, which means that letters of a printer's code table
            // belong in hex.
            const qsizetype end = source.indexOf('"', i + 1);
            if (end < 0)
                throw std::runtime_error("unterminated text in " + name.toStdString());
            bytes += source.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (QChar(ch).isSpace()) {
            ++i;
        } else {
            bool ok = false;
            // Takes exactly two characters, so hex pairs may stand together or apart: 1B40 and 1B
            // 40 read the same.
            const int value = source.mid(i, 2).toInt(&ok, 16);
            if (!ok)
                throw std::runtime_error("bad byte in " + name.toStdString());
            bytes += char(value);
            i += 2;
        }
    }
    return bytes;
}

QString hexAround(const QByteArray& bytes, qsizetype offset)
{
    // Shows up to 16 bytes before the difference and the rest of the 32 from it on; near the start
    // the window begins at 0.
    const qsizetype from = std::max<qsizetype>(0, offset - 16);
    return QString::fromLatin1(bytes.mid(from, 32).toHex(' '));
}

void expectSameBytes(const QByteArray& actual, const QByteArray& expected)
{
    // Finds the first difference. If one stream is the beginning of the other, the loop stops at
    // the shorter length: 10 and 12 bytes with the same first 10 are reported as differing at byte
    // 10.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    if (i == actual.size() && i == expected.size())
        return;
    ADD_FAILURE() << "streams differ at byte " << i << " (lengths " << actual.size() << " and " << expected.size()
                  << ")\n actual:   " << hexAround(actual, i).toStdString()
                  << "\n expected: " << hexAround(expected, i).toStdString();
}

// The base receipt for most tests. Its lines add up to the total, 2 x 3 500 + 1.5 x 1 000 + 5 000
// = 13 500, and 15 000 received leaves 1 500 change. The spaces around the footer are there to be
// trimmed. Tests that need another receipt change their own copy.
ReceiptTicketData frenchSale()
{
    ReceiptTicketData receipt;
    receipt.saleReference = QStringLiteral("V-0042");
    receipt.date = QDateTime(QDate(2026, 12, 13), QTime(20, 7, 33));
    receipt.sellerName = QStringLiteral("Fatou");
    receipt.customerName = QStringLiteral("Moussa Diallo");
    receipt.lines = {
        {QStringLiteral("Riz parfumé 5kg"), 2, 3500, {}},
        {QStringLiteral("Huile"), 1.5, 1000, {}},
        {QStringLiteral("Pack petit-déj"), 1, 5000, {{QStringLiteral("Café moulu"), 1}, {QStringLiteral("Lait"), 2}}},
    };
    receipt.subtotal = 13500;
    receipt.total = 13500;
    receipt.amountReceived = 15000;
    receipt.footerMessage = QStringLiteral("  Merci de votre visite, à bientôt !  ");
    return receipt;
}

// Covers what the French sale lacks: no sale reference, a dash for the seller, taxes, change
// credited to the card and fractional points. The sums hold: 3 x 2 500 + 1 350 = 8 850. The
// single-digit day, month and hour show how dates are padded.
ReceiptTicketData englishCopy()
{
    ReceiptTicketData receipt;
    receipt.date = QDateTime(QDate(2026, 1, 5), QTime(9, 3, 7));
    receipt.sellerName = QStringLiteral("-");
    receipt.cashierName = QStringLiteral("Awa");
    receipt.isCopy = true;
    receipt.lines = {{QStringLiteral("Thiéboudienne royale"), 3, 2500, {}}};
    receipt.subtotal = 7500;
    receipt.taxes = 1350;
    receipt.total = 8850;
    receipt.amountReceived = 10000;
    receipt.showRemainingLine = true;
    receipt.changeCreditedToCard = true;
    receipt.loyaltyPointsAdded = 11.5;
    receipt.footerMessage = QStringLiteral("MERCI ET À BIENTÔT");
    return receipt;
}

const ReceiptMerchant kShop{QStringLiteral("BOUTIQUE AWA"), QStringLiteral("Rue 12, Dakar"), std::nullopt};

// Default settings, French and a shop without a phone number apply unless a test says otherwise.
QByteArray build(const ReceiptTicketData& receipt, ReceiptLayoutSettings settings = {},
                 ReceiptLanguage language = ReceiptLanguage::french, const ReceiptMerchant& merchant = kShop)
{
    return EscPosReceiptLayout(settings, language, CapabilityProfile::loadForReceipts()).build(receipt, merchant);
}

// How a ticket ends after its last line feed: partial cut, beep, then the drawer pulse.
const QByteArray kTicketEnd("\x1D\x56\x01\x1B\x42\x01\x02\x1B\x70\x30\x33\x30", 12);

} // namespace

TEST(EscPosReceiptLayoutTest, FrenchSaleOn58mmMatchesTheTicketByteForByte)
{
    ReceiptLayoutSettings settings;
    settings.bottomFeedLines = 3;
    expectSameBytes(build(frenchSale(), settings), readEscPosFixture(QStringLiteral("receipts/sale_58mm_fr.escpos")));
}

TEST(EscPosReceiptLayoutTest, EnglishCopyOn80mmMatchesTheTicketByteForByte)
{
    ReceiptLayoutSettings settings;
    settings.paper = PaperSize::mm80;
    settings.bottomFeedLines = 0;
    const ReceiptMerchant merchant{QStringLiteral("Chez Mémé"), QStringLiteral("Plateau"),
                                   QStringLiteral("+221 77 000 00 00")};
    expectSameBytes(build(englishCopy(), settings, ReceiptLanguage::english, merchant),
                    readEscPosFixture(QStringLiteral("receipts/copy_80mm_en.escpos")));
}

TEST(EscPosReceiptLayoutTest, WithoutSessionTheTicketStartsWithItsFirstSaleLine)
{
    // The length is required because the zero bytes would otherwise end the string early. The
    // bytes reset the printer, select the table, move to position 0 and select the table again
    // before the first text.
    const QByteArray start("\x1B\x40\x1B\x74\x02\x1B\x24\x00\x00\x1C\x2E\x1B\x74\x02", 14);
    EXPECT_TRUE(build(frenchSale(), {}, ReceiptLanguage::french, {}).startsWith(start + "No Ticket : V-0042\n"));
    ReceiptTicketData anonymous = frenchSale();
    anonymous.saleReference.reset();
    EXPECT_TRUE(build(anonymous, {}, ReceiptLanguage::french, {}).startsWith(start + "Vendeur : Fatou\n"));
}

TEST(EscPosReceiptLayoutTest, ProformaPrintsItsTotalOnlyAndStillCutsBeepsAndOpensTheDrawer)
{
    ReceiptTicketData proforma = frenchSale();
    proforma.isProforma = true;
    proforma.proformaTotal = 12000;
    // Set on purpose: even an amount still due must not bring the "Reste" row onto a proforma. The
    // total likewise comes from proformaTotal, 12 000, not from the sale's 13 500.
    proforma.remainingAmount = 500;
    const QByteArray stream = build(proforma);
    EXPECT_TRUE(stream.contains("PROFORMA\n\n"));
    EXPECT_TRUE(stream.contains("Total :"));
    EXPECT_TRUE(stream.contains("12 000\n"));
    for (const char* absent : {"Total HT", "Total TTC", "Taxes", "Montant Remis", "Reste", "Monnaie"})
        EXPECT_FALSE(stream.contains(absent)) << absent;
    EXPECT_TRUE(stream.endsWith(QByteArray(1, '\n') + kTicketEnd));
}

TEST(EscPosReceiptLayoutTest, MarksAndOptionalTotalRowsFollowTheReceipt)
{
    ReceiptTicketData receipt = frenchSale();
    receipt.isGift = true;
    receipt.notCashedIn = true;
    // With nothing to give back, the card notice and the points are left out too, although both
    // are set below.
    receipt.amountReceived = 13500; // no change
    receipt.changeCreditedToCard = true;
    receipt.loyaltyPointsAdded = 4;
    const QByteArray stream = build(receipt);
    EXPECT_TRUE(stream.contains("OFFERT (GIFT)\n\n"));
    // 0x90 is É in CP850, and 0x85 further down is à.
    EXPECT_TRUE(stream.contains("NON ENCAISS\x90\n\n"));
    for (const char* absent : {"Taxes", "Reste", "Monnaie", "MONNAIE", "Points"})
        EXPECT_FALSE(stream.contains(absent)) << absent;

    // An amount still due is enough to bring the row back; showRemainingLine is not touched.
    receipt.remainingAmount = 2500;
    EXPECT_TRUE(build(receipt).contains("Reste \x85 Payer :"));
}

TEST(EscPosReceiptLayoutTest, BottomFeedPrecedesTheCut)
{
    for (const int feed : {0, 1, 12, 40, -3}) {
        ReceiptLayoutSettings settings;
        settings.bottomFeedLines = feed;
        // The trimmed footer without its "!" is exactly 32 characters, the full width of 58 mm
        // paper, so the "!" wraps onto a line of its own. Another footer text would change this
        // ending.
        const QByteArray footerEnd = QByteArray("\x1C\x2E\x1B\x74\x02!\n", 7);
        // The feed is limited to 0 to 12: 40 gives 12 line feeds and -3 gives none.
        const QByteArray expectedEnd = footerEnd + QByteArray(std::clamp(feed, 0, 12), '\n') + kTicketEnd;
        EXPECT_TRUE(build(frenchSale(), settings).endsWith(expectedEnd)) << feed;
    }
}

TEST(EscPosReceiptLayoutTest, CodeTableSettingSelectsTableAndEncoding)
{
    ReceiptTicketData receipt = frenchSale();
    receipt.sellerName = QStringLiteral("Aïcha");
    // Names are trimmed and matched without regard to case, and "pc850" means CP850. CP866 is not
    // among the tables used here and falls back to CP850. The literals are split after \x8B
    // because the "c" of "cha" would be read as another hex digit.
    const struct {
        const char* setting;
        char number;
        const char* seller;
    } cases[] = {
        {"CP850", 2, "Vendeur : A\x8B" "cha\n"},
        {" pc850 ", 2, "Vendeur : A\x8B" "cha\n"},
        {"CP866", 2, "Vendeur : A\x8B" "cha\n"},
        {"cp1252", 16, "Vendeur : A\xEF" "cha\n"},
        {"CP437", 0, "Vendeur : A\x8B" "cha\n"},
    };
    for (const auto& c : cases) {
        ReceiptLayoutSettings settings;
        settings.codeTable = QString::fromLatin1(c.setting);
        const QByteArray stream = build(receipt, settings);
        // The number is added as a char, so the 0 of CP437 becomes a real zero byte instead of
        // ending a string.
        EXPECT_TRUE(stream.startsWith(QByteArray("\x1B\x40\x1B\x74", 4) + c.number)) << c.setting;
        EXPECT_TRUE(stream.contains(QByteArray("\x1C\x2E\x1B\x74", 4) + c.number + c.seller)) << c.setting;
    }
}

TEST(EscPosReceiptLayoutTest, LettersTheTableLacksPrintAsMarksAndATableThePrinterLacksPrintsNothing)
{
    ReceiptTicketData receipt = frenchSale();
    // Two characters that none of the three tables has, so exactly two marks are expected.
    receipt.customerName = QStringLiteral("李雷");
    receipt.lines.push_back({QStringLiteral("ÎLE flottante"), 1, 0, {}});
    ReceiptLayoutSettings cp437;
    cp437.codeTable = QStringLiteral("CP437");
    EXPECT_TRUE(build(receipt, cp437).contains("?LE flott")); // the name column keeps 12 bytes
    // A letter the chosen table lacks prints as '?', as in CP850; the receipt still prints.
    for (const char* table : {"CP1252", "CP437", "CP850"}) {
        ReceiptLayoutSettings settings;
        settings.codeTable = QString::fromLatin1(table);
        EXPECT_TRUE(build(receipt, settings).contains("Client : ??\n")) << table;
    }

    const QByteArray noCp850 = R"({"profiles": {"default": {"codeTables": {"CP437": 0}}}})";
    // Loading accepts a profile without CP850; the error comes when a receipt is built, before any
    // bytes are returned.
    const EscPosReceiptLayout layout({}, ReceiptLanguage::french, CapabilityProfile::loadForReceipts(noCp850));
    EXPECT_THROW(layout.build(frenchSale(), kShop), PrinterProfileError);
    // Written out instead of using EXPECT_THROW because the message is checked as well.
    try {
        CapabilityProfile::loadForReceipts(R"({"profiles": {"TM-T20": {"codeTables": {}}}})");
        ADD_FAILURE() << "a document without default or Generic profile was accepted";
    } catch (const PrinterProfileError& error) {
        EXPECT_STREQ(error.what(), "Unable to load printer profile for ESC/POS formatting");
    }
    // A Generic profile serves when there is no default one, and table names are looked up without
    // regard to case.
    EXPECT_EQ(CapabilityProfile::loadForReceipts(R"({"profiles": {"Generic": {"codeTables": {"CP850": 7}}}})")
                  .codeTableNumber(QStringLiteral("cp850")),
              7);
}
