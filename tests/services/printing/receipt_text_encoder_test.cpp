/*
 * Checks how receipt text is turned into what a ticket printer can show: one byte for each
 * character of a code table, with '?' where the table has none. The other tests cover the steps
 * around that: repairing damaged text, dropping accents from capitals, wrapping to a width in
 * characters and writing amounts. The functions are called directly with fixed input and share no
 * state here, so the tests can run in any order.
 */
#include "app/services/printing/receipt_text_encoder.h"
#include "support/byte_list.h"

#include <gtest/gtest.h>

using namespace receipt_text;

// Every accented letter that receipts are known to carry, at its code page 850 byte.
TEST(ReceiptTextEncoderTest, Cp850GivesEachListedLetterItsByte)
{
    // The bytes are written out and not computed, so a slip in the encoder's own table cannot hide
    // behind the same slip here.
    const std::pair<const char*, int> table[] = {
        {"Ç", 0x80}, {"ü", 0x81}, {"é", 0x82}, {"â", 0x83}, {"ä", 0x84}, {"à", 0x85}, {"ç", 0x87}, {"ê", 0x88},
        {"ë", 0x89}, {"è", 0x8A}, {"ï", 0x8B}, {"î", 0x8C}, {"ì", 0x8D}, {"Ä", 0x8E}, {"É", 0x90}, {"æ", 0x91},
        {"Æ", 0x92}, {"ô", 0x93}, {"ö", 0x94}, {"ò", 0x95}, {"û", 0x96}, {"ù", 0x97}, {"ÿ", 0x98}, {"Ö", 0x99},
        {"Ü", 0x9A}, {"ø", 0x9B}, {"Ø", 0x9D}, {"á", 0xA0}, {"í", 0xA1}, {"ó", 0xA2}, {"ú", 0xA3}, {"ñ", 0xA4},
        {"Ñ", 0xA5}, {"Á", 0xB5}, {"Â", 0xB6}, {"À", 0xB7}, {"Ê", 0xD2}, {"Ë", 0xD3}, {"È", 0xD4}, {"Î", 0xD7},
        {"Ï", 0xD8}, {"Ó", 0xE0}, {"Ô", 0xE2}, {"Ú", 0xE9}, {"Û", 0xEA}, {"Ù", 0xEB},
    };
    for (const auto& [letter, code] : table) {
        const QString text = QString::fromUtf8(letter);
        EXPECT_EQ(encodeCP850(text), bytes({code})) << letter;
        // The name of the table is matched without regard to case or surrounding blanks.
        EXPECT_EQ(encodeForCodeTable(text, QStringLiteral(" cp850 ")), bytes({code})) << letter;
        // This one returns text and not bytes: each character has the byte as its code, so "é"
        // becomes U+0082.
        EXPECT_EQ(remapToCP850(text), QString(QChar(code))) << letter;
    }
}

// Letters outside that list still print as themselves where code page 850 has them; what it
// cannot show prints as '?', never as an unrelated letter and never dropped.
TEST(ReceiptTextEncoderTest, Cp850PrintsOtherLettersTruthfullyAndMarksTheRest)
{
    EXPECT_EQ(encodeCP850(QStringLiteral("São")), bytes({'S', 0xC6, 'o'}));
    EXPECT_EQ(encodeCP850(QStringLiteral("Å ° ß")), bytes({0x8F, ' ', 0xF8, ' ', 0xE1}));
    // Each character that cannot be shown gives exactly one '?', so eight characters stay eight
    // bytes and columns keep their alignment.
    EXPECT_EQ(encodeCP850(QStringLiteral("Œuf 5€ 中")), QByteArray("?uf 5? ?"));
    EXPECT_EQ(encodeCP850(QStringLiteral("Crème brûlée")), bytes({'C', 'r', 0x8A, 'm', 'e', ' ', 'b', 'r', 0x96, 'l', 0x82, 'e'}));
}

TEST(ReceiptTextEncoderTest, OtherTablesUseTheirOwnBytesAndMarkWhatTheyLack)
{
    // The same letter has different bytes by table: "é" is 0xE9 here but 0x82 in CP437 below, so
    // bytes made for one table print wrongly under another.
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("èûé"), QStringLiteral("CP1252")), bytes({0xE8, 0xFB, 0xE9}));
    // Both characters lie outside Latin-1, so this row fails if CP1252 is treated as if it were
    // Latin-1.
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("Œ €"), QStringLiteral("CP1252")), bytes({0x8C, ' ', 0x80}));
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("é½ñ"), QStringLiteral("CP437")), bytes({0x82, 0xAB, 0xA4}));
    // A table this printer code knows nothing of is taken as Latin-1.
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("é"), QStringLiteral("CP866")), bytes({0xE9}));

    // A letter the table lacks prints as '?'; the rest of the text prints.
    const struct {
        const char* text;
        const char* table;
        QByteArray bytes;
    } marked[] = {
        {"ÎLE flottante", "CP437", "?LE flottante"},
        {"À la carte", "CP437", "? la carte"},
        {"Thé 中", "CP1252", bytes({'T', 'h', 0xE9, ' ', '?'})},
        {"Œuf", "CP866", "?uf"},
    };
    for (const auto& m : marked)
        EXPECT_EQ(encodeForCodeTable(QString::fromUtf8(m.text), QString::fromLatin1(m.table)), m.bytes) << m.text;
}

TEST(ReceiptTextEncoderTest, MaximumLengthCountsBytes)
{
    // The cut may fall inside a word: "Ananas " takes 7 bytes, which leaves 5 for "Victo".
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("Ananas Victoria Bio"), QStringLiteral("CP850"), 12),
              QByteArray("Ananas Victo"));
    // The bytes counted are those of the code table and not of UTF-8: "é" and "à" take one each,
    // so five bytes hold five characters.
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("Thé à la menthe"), QStringLiteral("CP850"), 5),
              bytes({'T', 'h', 0x82, ' ', 0x85}));
    // A text shorter than the limit is not padded.
    EXPECT_EQ(encodeForCodeTable(QStringLiteral("Eau"), QStringLiteral("CP850"), 12), QByteArray("Eau"));
}

TEST(ReceiptTextEncoderTest, SanitizeRepairsDamagedText)
{
    // A letter followed by a combining accent becomes one letter, since a code table has no byte
    // for the accent alone. The bytes C3 A9 are "é" in UTF-8 and turn into two letters when read
    // as Latin-1. Typographic quotes, backticks and dashes become plain ones.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Café  "), QStringLiteral("Café")},
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Café")},
        {QStringLiteral("A\u0300 biento\u0302t c\u0327a N\u0303"), QStringLiteral("À bientôt ça Ñ")},
        {QStringLiteral("Y\u0301"), QStringLiteral("Y\u0301")}, // no upper-case Y pair
        {QStringLiteral("Caf\u00C3\u00A9"), QStringLiteral("Café")}, // UTF-8 read as Latin-1
        {QStringLiteral("\u00C3 la carte"), QStringLiteral("\u00C3 la carte")}, // repair would not be clean
        {QStringLiteral("Awa\u00A0Diop"), QStringLiteral("Awa Diop")},
        {QStringLiteral("l\u2019été `x`"), QStringLiteral("l'été 'x'")},
        {QStringLiteral("a\u2013b\u2014c"), QStringLiteral("a-b-c")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(sanitizeReceiptText(input), expected) << input.toStdString();
    // The encoder joins the accent to its letter itself, so text that was not cleaned beforehand
    // still gives one byte and no '?'.
    EXPECT_EQ(encodeCP850(QStringLiteral("e\u0301")), encodeCP850(QStringLiteral("é")));
}

TEST(ReceiptTextEncoderTest, StripUppercaseAccentsLeavesLowerCase)
{
    EXPECT_EQ(stripUppercaseAccents(QStringLiteral("Merci à vous, À BIENTÔT")), QStringLiteral("Merci à vous, A BIENTOT"));
    // A ligature becomes two letters, so the text can grow: these 16 characters become 18. A width
    // measured before this step may no longer hold.
    EXPECT_EQ(stripUppercaseAccents(QStringLiteral("ŒUVRE ÆRO ÉÇÑÝ é")), QStringLiteral("OEUVRE AERO ECNY é"));
}

TEST(ReceiptTextEncoderTest, WrapFillsLinesGreedily)
{
    // Longer than the width of 32 used below: such a word is neither split nor cut but gets a line
    // of its own, which is then wider than asked for.
    const QString longWord(40, QLatin1Char('x'));
    struct Case {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("MERCI DE VOTRE FIDELITE, A BIENTOT !"), 32,
         {QStringLiteral("MERCI DE VOTRE FIDELITE, A"), QStringLiteral("BIENTOT !")}},
        {QStringLiteral("  un \n deux  "), 32, {QStringLiteral("un deux")}},
        {QStringLiteral("ab ") + longWord + QStringLiteral(" cd"), 32, {QStringLiteral("ab"), longWord, QStringLiteral("cd")}},
        {QStringLiteral("abc def"), 7, {QStringLiteral("abc def")}},
        {QString(), 32, {}},
        {QStringLiteral("abc"), 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapReceiptText(c.text, c.width), c.lines) << c.text.toStdString();
}

TEST(ReceiptTextEncoderTest, AmountsAreWholeGroupedFrancs)
{
    // Halves are rounded away from zero, so 2.5 gives 3 and -2.5 gives -3. An amount that rounds
    // to zero loses its sign: -0.4 is "0" and not "-0". The minus sign does not count towards the
    // groups of three.
    const std::pair<double, const char*> cases[] = {
        {1234567.4, "1 234 567"}, {999, "999"}, {-1500, "-1 500"}, {1000, "1 000"},
        {2.5, "3"}, {-2.5, "-3"}, {-0.4, "0"}, {100000, "100 000"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(fmtAmount(amount), QString::fromLatin1(text)) << amount;
}
