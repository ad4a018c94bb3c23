/*
 * Builds ticket streams with the print layouts and reads them back as a printer would, so that
 * texts, styles, pictures and the cut can be checked apart. Pictures are first reduced to a
 * marker, then the rest is split into printed lines that carry the font, width and code table in
 * force. Exact byte prefixes pin the commands themselves, while the joined text pins what a
 * customer reads. The QR codes go the other way: their bands are put together into images and
 * decoded by two readers.
 */
#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/ticket_print_layout.h"
#include "support/byte_list.h"
#include "support/qr_decode.h"

#include <gtest/gtest.h>

namespace {

// The default event starts and ends on the same day, so a layout prints one date for it. The sale
// date comes last because few tests change it.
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
        // ESC * 33 opens a band 24 dots high. The five header bytes must all be there before the
        // width is read from the last two.
        if (at + 5 <= stream.size() && stream[at] == 0x1B && stream[at + 1] == '*' && uchar(stream[at + 2]) == 33) {
            // The width comes low byte first: FA 00 is 250 + 256 x 0 = 250 columns.
            const int width = uchar(stream[at + 3]) + 256 * uchar(stream[at + 4]);
            // Bands that follow each other directly count as one picture. Two pictures stay apart
            // because the command that restores the line spacing stands after the last band of
            // each.
            if (!out.endsWith("<QR>"))
                out += "<QR>";
            // Three bytes hold the 24 dots of a column, and a line feed ends the band: 5 + 250 x 3
            // + 1 = 756 bytes. Picture data can hold any value, so it has to be jumped over whole,
            // or a data byte could be taken for a command.
            at += 5 + width * 3 + 1;
            continue;
        }
        out += stream[at++];
    }
    return out;
}

// One printed line of a stream: its bytes, the width factor and font it prints in, and whether
// its segment selected the code table.
struct PrintedLine {
    QByteArray text;
    int widthFactor = 1;
    bool fontB = false;
    bool selectsTable = false;
};

// The text lines of a stream (pictures left out), read as a printer reads the commands the
// layouts send.
std::vector<PrintedLine> printedLines(const QByteArray& stream)
{
    const QByteArray plain = withoutPictures(stream);
    std::vector<PrintedLine> lines;
    PrintedLine current;
    // Gives the number of bytes after the command's two, so that they are not read as text. ESC @
    // and ESC 2 have none, ESC $ has a two-byte position, and the other ESC commands sent here
    // have one. A layout that sends a new command of another length needs a case here, or the rest
    // of the stream is read out of step.
    const auto argumentCount = [](char command, char code) -> int {
        if (command == 0x1B)
            return code == '@' || code == '2' ? 0 : code == '$' ? 2 : 1;
        return 1; // GS ! n, GS V n; FS . takes none (handled below)
    };
    for (qsizetype at = 0; at < plain.size();) {
        const char byte = plain[at];
        // The marker is tested before plain characters, or "<QR>" would end up in a line's text.
        if (plain.mid(at, 4) == "<QR>") {
            at += 4;
        } else if (byte == 0x1C && at + 1 < plain.size()) {
            at += 2; // FS .
        } else if ((byte == 0x1B || byte == 0x1D) && at + 1 < plain.size()) {
            const char code = plain[at + 1];
            const int arguments = argumentCount(byte, code);
            if (byte == 0x1B && code == 't')
                current.selectsTable = true;
            // ESC $ opens a new segment, which has to select its table again. Without this reset,
            // the one selection at the start of the stream would vouch for every later line.
            if (byte == 0x1B && code == '$')
                current.selectsTable = false;
            if (byte == 0x1B && code == 'M')
                current.fontB = plain[at + 2] == 1;
            // ESC @ puts the printer back to its start state, in which font A is selected.
            if (byte == 0x1B && code == '@')
                current.fontB = false;
            // The width is in bits 4 to 6, counted from zero: 0x10 gives 1 + 1 = 2, double width,
            // and 0x00 gives 1.
            if (byte == 0x1D && code == '!')
                current.widthFactor = ((uchar(plain[at + 2]) >> 4) & 7) + 1;
            at += 2 + arguments;
        } else if (byte == '\n') {
            // Empty lines are left out, so paper feeds and blank lines have to be checked on the
            // stream itself. Only the text is cleared below: font, width and table stay in force
            // for the next line, as they do on a printer. Text with no line feed after it is not
            // returned.
            if (!current.text.isEmpty())
                lines.push_back(current);
            current.text.clear();
            ++at;
        } else {
            current.text += byte;
            ++at;
        }
    }
    return lines;
}

// The printed lines' texts, one after the other with a blank between them.
QByteArray printedText(const QByteArray& stream)
{
    // Joining with a blank undoes the wrapping between words, so a text can be searched for whole
    // even when it was printed on two lines.
    QByteArrayList texts;
    for (const PrintedLine& line : printedLines(stream))
        texts << line.text;
    return texts.join(' ');
}

// ESC @ resets the printer, then ESC t 2 selects table 2, which is CP850 here.
const QByteArray kOpening = bytes({0x1B, 0x40, 0x1B, 0x74, 2});
// In order: go to the left edge, centre, bold on, double width, leave the Kanji mode, select the
// table. The place and the table are sent for each segment, the styles only where they change.
const QByteArray kTitle = bytes({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x31, 0x1B, 0x45, 1, 0x1D, 0x21, 0x10, 0x1C, 0x2E, 0x1B, 0x74, 2});
// Only bold is switched off here: centring and double width carry on from the title.
const QByteArray kLargeAfterTitle = bytes({0x1B, 0x24, 0, 0, 0x1B, 0x45, 0, 0x1C, 0x2E, 0x1B, 0x74, 2});
// A segment in an unchanged style: the place and the table alone.
const QByteArray kPlace = bytes({0x1B, 0x24, 0, 0, 0x1C, 0x2E, 0x1B, 0x74, 2});

} // namespace

TEST(TicketPrintLayoutTest, LayoutAOpensWithFontBTitleAndDatesAndEndsWithTheCut)
{
    const QByteArray stream = TicketPrintLayout::single(ticket(QStringLiteral("TK-1")), settings());
    // 0x82 is é in CP850. The literal is split after it because a hex escape takes in every hex
    // digit that follows, and the "c" would become part of the number.
    EXPECT_TRUE(stream.startsWith(kOpening + bytes({0x1B, 0x4D, 0x01}) + kTitle + "Concert\n" + kLargeAfterTitle + "20 d\x82" "c. 2026\n"))
        << stream.left(80).toHex(' ').toStdString();
    // The lone line feed before the cut is the feed of 1 from the settings.
    EXPECT_TRUE(stream.endsWith(kPlace + "Powered by: Tessaly\n" + "\n" + bytes({0x1D, 0x56, 0x01})));

    // The picture: its style, line spacing 0, 11 bands of 250 columns, the default spacing.
    const qsizetype first = stream.indexOf(bytes({0x1B, 0x2A, 0x21, 0xFA, 0x00}));
    ASSERT_GT(first, 0);
    // With no line spacing the bands touch; a gap between them would cut the code into strips.
    EXPECT_EQ(stream.mid(first - 3, 3), bytes({0x1B, 0x33, 0x00}));
    for (int band = 0; band < 11; ++band) {
        // 756 bytes from band to band: 5 of header, 750 of dots, and the line feed at offset 755.
        const qsizetype at = first + band * 756;
        EXPECT_EQ(stream.mid(at, 5), bytes({0x1B, 0x2A, 0x21, 0xFA, 0x00})) << band;
        EXPECT_EQ(stream.at(at + 755), '\n') << band;
    }
    EXPECT_EQ(stream.mid(first + 11 * 756, 2), bytes({0x1B, 0x32}));
    EXPECT_EQ(withoutPictures(stream).count("<QR>"), 1);
}

TEST(TicketPrintLayoutTest, LayoutsPlaceTheSaleDatesSellerAndFeedAsEachSaleNeeds)
{
    // A1 ends on the next day, A2 was sold on another day, and A3 has the same sale day and time
    // as A1. The sale date expected below therefore belongs to the first and the last ticket.
    const std::vector<TicketOrderDetailItemModel> three = {
        ticket(QStringLiteral("A1"), QStringLiteral("VIP"), QStringLiteral("2026-12-20T18:00:00"),
               QStringLiteral("2026-12-21T02:00:00"), QStringLiteral("2026-12-14T10:05:09")),
        ticket(QStringLiteral("A2"), QStringLiteral("Normal"), QStringLiteral("2026-12-20T18:00:00"),
               QStringLiteral("2026-12-20T23:00:00"), QStringLiteral("2026-12-15T11:00:00")),
        ticket(QStringLiteral("A3"))};
    const QByteArray saleDate1 = "Vendu le: lun. 14 d\x82" "c. 2026 10:05:09";

    struct Case {
        const char* name;
        QByteArray stream;
        int saleDateLines;
        bool fontB;
        QByteArray tail;
    };
    // B has a point of sale and no feed, C has no point of sale and a feed of 1. The tails are
    // joined lines, so the feed does not show in them; the check for the cut holds for both.
    const std::vector<Case> cases = {
        {"B", TicketPrintLayout::all(three, settings(QStringLiteral("fr"), QStringLiteral("Boutique"), 0)), 3, false,
         "Vendeur: caisse1 PdV: Boutique Powered by: Tessaly"},
        {"C", TicketPrintLayout::justSold(three, settings()), 1, true, "Vendeur: caisse1 Powered by: Tessaly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = printedText(c.stream);
        // B goes on without selecting font B after the opening, so the same prefix must be missing
        // there.
        EXPECT_EQ(c.stream.startsWith(kOpening + bytes({0x1B, 0x4D, 0x01})), c.fontB);
        EXPECT_EQ(withoutPictures(c.stream).count("<QR>"), 3);
        EXPECT_EQ(text.count("Vendu le: "), c.saleDateLines);
        EXPECT_TRUE(text.contains(saleDate1)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.tail)) << text.toStdString();
        EXPECT_TRUE(c.stream.endsWith(bytes({0x1D, 0x56, 0x01})));
        // The first event runs past midnight: both dates; the others one.
        EXPECT_TRUE(text.contains("20 d\x82" "c. 2026 - 21 d\x82" "c. 2026"));
        // One for each ticket: the second date of A1 starts with 21 and the sale dates with 14 or
        // 15, so none of them adds to the count.
        EXPECT_EQ(text.count("20 d\x82" "c. 2026"), 3);
        EXPECT_EQ(text.count("Vendeur: "), 1);
    }
    // B: each sale date with an empty line; C: one, after the third ticket's code.
    EXPECT_TRUE(withoutPictures(cases[0].stream).contains("10:05:09\n\n"));
    const QByteArray c = printedText(cases[1].stream);
    EXPECT_GT(c.indexOf("Vendu le"), c.indexOf("A3"));
    EXPECT_TRUE(c.contains(saleDate1 + " Vendeur"));
}

TEST(TicketPrintLayoutTest, EnglishSaleDateWithItsNarrowSpacePrints)
{
    // English time formats can put a narrow no-break space (U+202F) before AM. CP850 has no such
    // character, so a plain blank is expected in its place.
    const QByteArray text = printedText(TicketPrintLayout::justSold({ticket(QStringLiteral("E1"))}, settings(QStringLiteral("en"))));
    EXPECT_TRUE(text.contains("Sold on: Mon, Dec 14, 2026 10:05:09 AM")) << text.toStdString();
    EXPECT_TRUE(text.contains("Seller: caisse1"));
    EXPECT_TRUE(text.contains("Dec 20, 2026"));
}

// Every text of a ticket is printed in the code table the stream selected, on every paper and in
// every table a receipt may use, and no line is wider than the paper at its character size
// (the double-width sale date, a long event name, a long point of sale).
TEST(TicketPrintLayoutTest, EveryLineIsInTheSelectedTableAndFitsThePaper)
{
    // The number is the argument of ESC t, and eAcute the byte that é must become in that table:
    // 0x82 in CP850 and CP437, 0xE9 in CP1252.
    struct Case {
        const char* codeTable;
        int number;
        char eAcute;
        PaperSize paper;
    };
    const Case cases[] = {
        {"CP850", 2, '\x82', PaperSize::mm58}, {"CP850", 2, '\x82', PaperSize::mm80},
        {"CP1252", 16, '\xE9', PaperSize::mm80}, {"CP437", 0, '\x82', PaperSize::mm58},
    };
    TicketOrderDetailItemModel long_ = ticket(QStringLiteral("L1"));
    // Besides its length, the name has typographic apostrophes, which CP850 and CP437 lack, and é,
    // which all three tables have.
    long_.eventName = QStringLiteral("Festival des musiques urbaines d’Anoumabo, édition spéciale de fin d’année");
    for (const Case& c : cases) {
        for (const char* language : {"fr", "en"}) {
            SCOPED_TRACE(std::string(c.codeTable) + " " + (c.paper == PaperSize::mm80 ? "80 mm " : "58 mm ") + language);
            TicketPrintSettings print = settings(QString::fromLatin1(language), QStringLiteral("Boutique Démo du quartier Plateau"));
            print.paper = c.paper;
            print.codeTable = QString::fromLatin1(c.codeTable);
            print.codeTableNumber = c.number;
            for (const QByteArray& stream : {TicketPrintLayout::single(long_, print), TicketPrintLayout::all({long_, ticket(QStringLiteral("A2"))}, print),
                                             TicketPrintLayout::justSold({long_}, print)}) {
                EXPECT_TRUE(stream.startsWith(bytes({0x1B, 0x40, 0x1B, 0x74, uchar(c.number)})));
                for (const PrintedLine& line : printedLines(stream)) {
                    EXPECT_TRUE(line.selectsTable) << line.text.toStdString();
                    // Font B is narrower, so its lines hold another number of characters: the
                    // limit has to follow the font of each line.
                    const PaperGeometry paper = line.fontB ? PaperGeometry::ofFontB(c.paper) : PaperGeometry::of(c.paper);
                    // These tables use one byte for a character, so the size in bytes is the
                    // number of characters. A double-width character takes two places: 16 of them
                    // need 32.
                    EXPECT_LE(line.text.size() * line.widthFactor, paper.charactersPerLine) << line.text.toStdString();
                    for (const char byte : line.text)
                        EXPECT_TRUE(uchar(byte) >= 0x20) << "a control byte in " << line.text.toHex(' ').toStdString();
                }
                const QByteArray text = printedText(stream);
                EXPECT_TRUE(text.contains(QByteArray("Boutique D") + c.eAcute + "mo")) << text.toStdString();
                EXPECT_TRUE(text.contains(QByteArray("dition sp") + c.eAcute + "ciale")) << text.toStdString();
                // 0xE9 is right only in CP1252; in the other two tables it would be a Latin-1 byte
                // that was never converted.
                EXPECT_FALSE(text.contains('\xE9') && c.eAcute != '\xE9') << "é left in Latin-1";
            }
        }
    }
    // A text never carries a printer command: its control characters print as "?".
    TicketOrderDetailItemModel commanding = ticket(QStringLiteral("C1"));
    // Sent as they are, these two characters would be ESC @, which resets the printer in the
    // middle of the ticket.
    commanding.name = QStringLiteral("VIP") + QChar(0x1B) + QStringLiteral("@");
    EXPECT_TRUE(printedText(TicketPrintLayout::single(commanding, settings())).contains("VIP?@"));
}

// A text is cut into lines between its words, a word longer than a line at its end.
TEST(TicketPrintLayoutTest, TextsAreFittedToTheLine)
{
    // "Vendu le: lun. 14" has 17 characters; with " déc." it would have 22, more than 20, so the
    // line ends before that word. The other 18 fit on the second line.
    EXPECT_EQ(TicketPrintLayout::fitToLine(QStringLiteral("Vendu le: lun. 14 déc. 2026 10:05:09"), 20),
              (QStringList{QStringLiteral("Vendu le: lun. 14"), QStringLiteral("déc. 2026 10:05:09")}));
    // The ten letters are cut into 4 + 4 + 2. "KL" does not join "IJ", as the two with a blank
    // would need 5 places.
    EXPECT_EQ(TicketPrintLayout::fitToLine(QStringLiteral("ABCDEFGHIJ KL"), 4),
              (QStringList{QStringLiteral("ABCD"), QStringLiteral("EFGH"), QStringLiteral("IJ"), QStringLiteral("KL")}));
    // An empty text gives one empty line, not an empty list.
    EXPECT_EQ(TicketPrintLayout::fitToLine(QString(), 10), QStringList{QString()});
}

TEST(TicketPrintLayoutTest, UnreadableDateAbandonsTheStream)
{
    // The event's start is not a date. The layout throws, so the caller gets no half-built stream
    // that could be printed.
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
        // 11 bands of 24 dots make 264 rows. The size is the same for the 36-character reference,
        // which needs more modules than the short ones, so its modules are smaller and harder to
        // read.
        EXPECT_EQ(pictures.front().size(), QSize(250, 264));
        EXPECT_EQ(qr_decode::text(pictures.front()), reference);
        EXPECT_EQ(qr_decode::zbarText(pictures.front()), reference);
    }
    // The brand colour prints; the middle grey by Qt's qGray would not have.
    EXPECT_TRUE(EscPosGenerator::isDark(0xFFDC5D2A));
    // Black in its colour channels but fully transparent: the alpha counts, or an empty background
    // would print solid.
    EXPECT_FALSE(EscPosGenerator::isDark(0x00000000));
    EXPECT_FALSE(EscPosGenerator::isDark(0xFFFFFFFF));
}
