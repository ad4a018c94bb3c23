/*
 * Compares the generator's output with exact ESC/POS bytes for columns, device commands, text and
 * pictures. The generator appends to one buffer and remembers the styles last sent, so the bytes
 * of a call depend on the calls before it. For that reason the tests start from new generators,
 * and the column test prints two rows with the same one.
 */
#include "app/services/printing/escpos_generator.h"
#include "support/byte_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The last argument is the number sent with ESC t, seen below as 1B 74 02. The table passed with
// it decides how letters are encoded, so the two have to match.
EscPosGenerator generator(PaperSize paper = PaperSize::mm58)
{
    return EscPosGenerator(paper, CodeTable::cp850(), 2);
}

} // namespace

TEST(EscPosGeneratorTest, ColumnsArePlacedByAlignmentAndStylesSentOnlyWhenTheyChange)
{
    EscPosGenerator out = generator();
    out.row({{"Lait", 6, {EscPosAlign::center}}, {QByteArray(40, 'x'), 6, {EscPosAlign::right, true}}});
    // The second row shows which styles carry over: the bold "x" cell before it forces a bold-off
    // (ESC E 0) ahead of "A", while the very first cell needed none.
    out.row({{"A", 6, {EscPosAlign::center}}, {"B", 6, {EscPosAlign::right, true}}});
    // Leaves Kanji mode (FS .) and selects the code table again; it comes before each cell's text.
    // Positions are rounded to whole dots and sent low byte first: 66.75 becomes 67, and 354.375
    // becomes 354 = 0x62 + 256.
    const QByteArray tail = bytes({0x1C, 0x2E, 0x1B, 0x74, 0x02});
    // Centred in columns 0-6 (0 to 185 dots): 0 + 180 / 2 - 4 x 11.625 / 2 = 66.75.
    // Right-aligned text wider than its column starts at 0; it is sent whole.
    // B: 371 - 5 - 11.625 = 354.375.
    const QByteArray expected = bytes({0x1B, 0x24, 67, 0, 0x1B, 0x61, 0x31}) + tail + "Lait"
                                + bytes({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x32, 0x1B, 0x45, 1}) + tail + QByteArray(40, 'x')
                                + "\n" + bytes({0x1B, 0x24, 84, 0, 0x1B, 0x61, 0x31, 0x1B, 0x45, 0}) + tail + "A"
                                + bytes({0x1B, 0x24, 0x62, 0x01, 0x1B, 0x61, 0x32, 0x1B, 0x45, 1}) + tail + "B\n";
    EXPECT_EQ(out.bytes(), expected);
    // Column widths must add up to 12; here they make 10.
    EXPECT_THROW(out.row({{"a", 5, {}}, {"b", 5, {}}}), std::invalid_argument);
}

TEST(EscPosGeneratorTest, DeviceCommandsHaveTheirExactBytes)
{
    EscPosGenerator out = generator(PaperSize::mm80);
    out.initialize();
    out.rule('=');
    out.feed(2);
    out.cut(false);
    out.cut(true);
    out.beep(3, 4);
    out.drawerPulse(EscPosDrawerPin::pin5, 25, 250);
    // On 80 mm paper a rule is 48 characters. Of the three line feeds, one ends the rule and two
    // come from feed(2). The pulse times 25 and 250 are sent as they are.
    EXPECT_EQ(out.bytes(), bytes({0x1B, 0x40, 0x1B, 0x74, 2, 0x1B, 0x24, 0, 0, 0x1C, 0x2E, 0x1B, 0x74, 2})
                               + QByteArray(48, '=') + "\n\n\n"
                               + bytes({0x1D, 0x56, 0, 0x1D, 0x56, 1, 0x1B, 0x42, 3, 4, 0x1B, 0x70, 0x31, 25, 250}));
}

TEST(EscPosGeneratorTest, TextIsMadePlainThenEncodedStrictly)
{
    const EscPosGenerator out = generator();
    // Typographic signs are replaced by plain ones first, and only then is the text encoded, so é
    // still gets its CP850 byte 0x82. The euro sign has neither a replacement nor a place in the
    // table, and is refused.
    EXPECT_EQ(out.encodeText(QStringLiteral("l’´»•é")), bytes({'l', '\'', '\'', '"', '.', 0x82}));
    EXPECT_THROW(out.encodeText(QStringLiteral("€")), EncodingError);
}

TEST(EscPosGeneratorTest, ImagesPrintAsRasterBitsOfTheirDarkPixels)
{
    QImage picture(10, 2, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(9, 0, qRgb(60, 60, 60));
    picture.setPixel(1, 1, qRgb(0, 0, 0));
    picture.setPixel(2, 1, qRgba(0, 0, 0, 0)); // transparent: paper
    EscPosGenerator out = generator();
    out.image(picture, EscPosAlign::center);
    // Ten pixels need two bytes a row, the leftmost pixel in the high bit. Row 0 has pixels 0 and
    // 9, giving 80 40; row 1 has pixel 1, giving 40 00. The dark grey pixel prints like black.
    EXPECT_EQ(out.bytes(), bytes({0x1B, 0x61, 0x31, 0x1D, 0x76, 0x30, 0, 2, 0, 2, 0, 0x80, 0x40, 0x40, 0x00}));

    EscPosGenerator wide = generator();
    QImage banner(744, 20, QImage::Format_RGB32);
    banner.fill(Qt::black);
    wide.image(banner, EscPosAlign::left);
    // Scaled to the 372 printable dots of 58 mm paper: 47 bytes a row, 10 rows.
    EXPECT_EQ(wide.bytes().left(8), bytes({0x1D, 0x76, 0x30, 0, 47, 0, 10, 0}));
    EXPECT_EQ(wide.bytes().size(), 8 + 47 * 10);
}

// A picture in bands of 24 dots (ESC * 33): each column three bytes, the top dot in the high bit,
// rows past the picture blank. Pictures of QR-like modules (rows repeated over a module's
// height, bands that cut modules) and of rows that all differ, in both pixel formats.
TEST(EscPosGeneratorTest, BandsCarryEachColumnsTwentyFourDotsTopFirst)
{
    // The picture and the expected bytes are both computed from this rule, so the expectation
    // never reads back the picture under test.
    const auto dark = [](int x, int y, int module, int seed) { return ((x / module) * 7 + (y / module) * 13 + seed) % 3 == 0; };
    struct Case {
        int width, height, module;
        QImage::Format format;
    };
    // The heights cover the band edges: 50 rows need three bands with two rows in the last, 24
    // fill one exactly, and 7 do not fill one.
    for (const Case& c : {Case{37, 50, 9, QImage::Format_ARGB32_Premultiplied}, Case{20, 24, 8, QImage::Format_ARGB32},
                          Case{16, 31, 1, QImage::Format_ARGB32_Premultiplied}, Case{12, 7, 4, QImage::Format_RGB32}}) {
        QImage picture(c.width, c.height, c.format);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                picture.setPixel(x, y, dark(x, y, c.module, c.width) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        // ESC 3 0 sets the line spacing to zero so that bands join without a white gap; ESC 2 at
        // the end restores the default.
        QByteArray expected = bytes({0x1C, 0x2E, 0x1B, 0x33, 0});
        for (int top = 0; top < c.height; top += 24) {
            expected += bytes({0x1B, 0x2A, 33, c.width % 256, c.width / 256});
            for (int x = 0; x < c.width; ++x)
                for (int byte = 0; byte < 3; ++byte) {
                    int bits = 0;
                    for (int dot = 0; dot < 8; ++dot) {
                        const int y = top + byte * 8 + dot;
                        if (y < c.height && dark(x, y, c.module, c.width))
                            bits |= 0x80 >> dot;
                    }
                    expected += char(bits);
                }
            expected += '\n';
        }
        expected += bytes({0x1B, 0x32});
        EscPosGenerator out = generator();
        out.bitImageBands(picture, EscPosStyles{});
        const QByteArray stream = out.bytes();
        ASSERT_GE(stream.size(), expected.size()) << c.width << "x" << c.height;
        // Only the end of the stream is compared, which leaves room for style commands ahead of
        // the picture.
        EXPECT_EQ(stream.right(expected.size()).toHex(), expected.toHex()) << c.width << "x" << c.height << " modules of " << c.module;
    }
}
