#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/ticket_print_layout.h"
#include "support/byte_list.h"
#include "support/qr_decode.h"

#include <gtest/gtest.h>

namespace {

TicketOrderDetailItemModel ticket(const QString& reference, const QString& name = QStringLiteral("VIP"),
                                  const QString& start = QStringLiteral("2026-12-20T18:00:00"),
                                  const QString& end = QStringLiteral("2026-12-20T23:00:00"),
                                  const QString& date = QStringLiteral("2026-12-14T10:05:09"))
{
    TicketOrderDetailItemModel item;
    item.eventName = QStringLiteral("Concert");
    item.eventDateStart = start;
    item.eventDateEnd = end;
    item.name = name;
    item.reference = reference;
    item.date = date;
    return item;
}

TicketPrintSettings settings(const QString& language = QStringLiteral("fr"), const QString& pointOfSale = {},
                             int feed = 1)
{
    return TicketPrintSettings{language, QStringLiteral("caisse1"), pointOfSale, feed, PaperSize::mm58};
}

// The stream with every bit image replaced by "<QR>", so that the texts and commands read.
QByteArray withoutPictures(const QByteArray& stream)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < stream.size()) {
        if (at + 5 <= stream.size() && stream[at] == 0x1B && stream[at + 1] == '*' && uchar(stream[at + 2]) == 33) {
            const int width = uchar(stream[at + 3]) + 256 * uchar(stream[at + 4]);
            if (!out.endsWith("<QR>"))
                out += "<QR>";
            at += 5 + width * 3 + 1;
            continue;
        }
        out += stream[at++];
    }
    return out;
}

const QByteArray kTitle = bytes({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x31, 0x1B, 0x45, 1, 0x1D, 0x21, 0x10, 0x1C, 0x2E});
const QByteArray kLargeAfterTitle = bytes({0x1B, 0x24, 0, 0, 0x1B, 0x45, 0, 0x1C, 0x2E});
const QByteArray kPlace = bytes({0x1B, 0x24, 0, 0, 0x1C, 0x2E});

} // namespace

TEST(TicketPrintLayoutTest, LayoutAOpensWithFontBTitleAndDatesAndEndsWithTheCut)
{
    const QByteArray stream = TicketPrintLayout::single(ticket(QStringLiteral("TK-1")), settings());
    EXPECT_TRUE(stream.startsWith(bytes({0x1B, 0x4D, 0x01}) + kTitle + "Concert\n" + kLargeAfterTitle + "20 d\xE9" "c. 2026\n"));
    EXPECT_FALSE(stream.contains(bytes({0x1B, 0x40})));
    EXPECT_FALSE(stream.contains(bytes({0x1B, 0x74})));
    EXPECT_TRUE(stream.endsWith(kPlace + "Powered by: Tessaly\n" + "\n" + bytes({0x1D, 0x56, 0x01})));

    // The picture: its style, line spacing 0, 11 bands of 250 columns, the default spacing.
    const qsizetype first = stream.indexOf(bytes({0x1B, 0x2A, 0x21, 0xFA, 0x00}));
    ASSERT_GT(first, 0);
    EXPECT_EQ(stream.mid(first - 3, 3), bytes({0x1B, 0x33, 0x00}));
    for (int band = 0; band < 11; ++band) {
        const qsizetype at = first + band * 756;
        EXPECT_EQ(stream.mid(at, 5), bytes({0x1B, 0x2A, 0x21, 0xFA, 0x00})) << band;
        EXPECT_EQ(stream.at(at + 755), '\n') << band;
    }
    EXPECT_EQ(stream.mid(first + 11 * 756, 2), bytes({0x1B, 0x32}));
    EXPECT_EQ(withoutPictures(stream).count("<QR>"), 1);
}

TEST(TicketPrintLayoutTest, LayoutsPlaceTheSaleDatesSellerAndFeedAsEachSaleNeeds)
{
    const std::vector<TicketOrderDetailItemModel> three = {
        ticket(QStringLiteral("A1"), QStringLiteral("VIP"), QStringLiteral("2026-12-20T18:00:00"),
               QStringLiteral("2026-12-21T02:00:00"), QStringLiteral("2026-12-14T10:05:09")),
        ticket(QStringLiteral("A2"), QStringLiteral("Normal"), QStringLiteral("2026-12-20T18:00:00"),
               QStringLiteral("2026-12-20T23:00:00"), QStringLiteral("2026-12-15T11:00:00")),
        ticket(QStringLiteral("A3"))};
    const QByteArray saleDate1 = "Vendu le: lun. 14 d\xE9" "c. 2026 10:05:09";

    struct Case {
        const char* name;
        QByteArray stream;
        int saleDateLines;
        bool fontB;
        QByteArray tail;
    };
    const std::vector<Case> cases = {
        {"B", TicketPrintLayout::all(three, settings(QStringLiteral("fr"), QStringLiteral("Boutique"), 0)), 3, false,
         kPlace + "Vendeur: caisse1\n" + kPlace + "PdV: Boutique\n" + kPlace + "Powered by: Tessaly\n" + bytes({0x1D, 0x56, 0x01})},
        {"C", TicketPrintLayout::justSold(three, settings()), 1, true,
         kPlace + "Vendeur: caisse1\n" + kPlace + "Powered by: Tessaly\n\n" + bytes({0x1D, 0x56, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = withoutPictures(c.stream);
        EXPECT_EQ(c.stream.startsWith(bytes({0x1B, 0x4D, 0x01})), c.fontB);
        EXPECT_EQ(text.count("<QR>"), 3);
        EXPECT_EQ(text.count("Vendu le: "), c.saleDateLines);
        EXPECT_TRUE(text.contains(saleDate1));
        EXPECT_TRUE(text.endsWith(c.tail)) << text.right(120).toHex(' ').toStdString();
        // The first event runs past midnight: both dates; the others one.
        EXPECT_TRUE(text.contains("20 d\xE9" "c. 2026 - 21 d\xE9" "c. 2026\n"));
        EXPECT_EQ(text.count("20 d\xE9" "c. 2026\n"), 2);
        EXPECT_EQ(text.count("Vendeur: "), 1);
    }
    // B: each sale date with an empty line; C: one, after the third ticket's code.
    EXPECT_TRUE(withoutPictures(cases[0].stream).contains(saleDate1 + "\n\n"));
    const QByteArray c = withoutPictures(cases[1].stream);
    EXPECT_GT(c.indexOf("Vendu le"), c.indexOf("A3\n"));
    EXPECT_TRUE(c.contains(saleDate1 + "\n" + kPlace + "Vendeur"));
}

TEST(TicketPrintLayoutTest, EnglishSaleDateWithItsNarrowSpacePrints)
{
    const QByteArray stream = TicketPrintLayout::justSold({ticket(QStringLiteral("E1"))}, settings(QStringLiteral("en")));
    EXPECT_TRUE(stream.contains("Sold on: Mon, Dec 14, 2026 10:05:09 AM\n")) << withoutPictures(stream).toStdString();
    EXPECT_TRUE(stream.contains("Seller: caisse1\n"));
    EXPECT_TRUE(stream.contains("Dec 20, 2026\n"));
}

TEST(TicketPrintLayoutTest, TextsArePlainLatin1WithoutCommands)
{
    EXPECT_EQ(TicketPrintLayout::ticketText(QStringLiteral("l’été «x» • ok")), QByteArray("l'\xE9t\xE9 \xABx\" . ok"));
    EXPECT_EQ(TicketPrintLayout::ticketText(QStringLiteral("1\u00A02\u202F3\u2009") + QChar(0x1B) + QStringLiteral("@€")),
              QByteArray("1 2 3 ?@?"));
}

TEST(TicketPrintLayoutTest, UnreadableDateAbandonsTheStream)
{
    EXPECT_ANY_THROW(TicketPrintLayout::single(ticket(QStringLiteral("X"), QStringLiteral("VIP"), QStringLiteral("demain")), settings()));
}

TEST(TicketPrintLayoutTest, PrintedBandsDecodeToTheReference)
{
    // Both readers a gate may use read the printed bands: zxing-cpp and zbar. Twelve-character
    // references (21 x 21 modules) are the backend's usual form.
    const QStringList references = {QStringLiteral("TK8F2A"), QStringLiteral("3f1c0e2a-9b7d-4c55-8e21-6a0f4d9b2c71"),
                                    QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("ZX90QW12ER34"), QStringLiteral("000000000000"),
                                    QStringLiteral("TKT-2026-0042"), QStringLiteral("9F8E7D6C5B4A"), QStringLiteral("QRT7YH3KL0PM"),
                                    QStringLiteral("ab12cd34ef56"), QStringLiteral("MMMMMMMMMMMM"), QStringLiteral("W1W2W3W4W5W6"),
                                    QStringLiteral("EVT00012345X")};
    for (const QString& reference : references) {
        SCOPED_TRACE(reference.toStdString());
        const std::vector<QImage> pictures = qr_decode::bitImages(TicketPrintLayout::single(ticket(reference), settings()));
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures.front().size(), QSize(250, 264));
        EXPECT_EQ(qr_decode::text(pictures.front()), reference);
        EXPECT_EQ(qr_decode::zbarText(pictures.front()), reference);
    }
    // The brand colour prints; the middle grey by Qt's qGray would not have.
    EXPECT_TRUE(EscPosGenerator::isDark(0xFFDC5D2A));
    EXPECT_FALSE(EscPosGenerator::isDark(0x00000000));
    EXPECT_FALSE(EscPosGenerator::isDark(0xFFFFFFFF));
}
