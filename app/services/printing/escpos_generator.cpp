/*
 * Turns texts, rows and pictures into printer commands appended to one growing byte buffer. Lines
 * and rows both go through segment, which works out a dot position, sends the style changes and
 * then the text. The style last sent is kept in m_sent and must match what the printer holds, so
 * initialize comes first and style changes go through applyStyles or setAlign. Positions come from
 * m_geometry, which fontB replaces for what follows.
 */
#include "app/services/printing/escpos_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;
constexpr int kGridColumns = 12;
constexpr double kColumnGap = 5; // dots kept before a column's right edge

// Each value becomes one byte and loses its higher bits, so numbers that may pass 255 are split by
// the callers into value % 256 and value / 256, low byte first.
void append(QByteArray& bytes, std::initializer_list<int> values)
{
    for (const int value : values)
        bytes.append(char(value));
}

} // namespace

EscPosGenerator::EscPosGenerator(PaperSize paper, const CodeTable& codeTable, int codeTableNumber)
    : m_paper(paper), m_geometry(PaperGeometry::of(paper)), m_codeTable(codeTable), m_codeTableNumber(codeTableNumber)
{
    m_bytes.reserve(4096);
}

void EscPosGenerator::initialize()
{
    append(m_bytes, {ESC, '@', ESC, 't', m_codeTableNumber});
    // ESC @ puts the printer back to its default style, so the remembered style has to go back
    // too. Otherwise a bold line after the reset could be taken for one whose bold was already on.
    m_sent = EscPosStyles{};
}

QByteArray EscPosGenerator::encodeText(const QString& text) const
{
    auto plainForm = [](char16_t ch) -> char16_t {
        switch (ch) {
        case 0x2019: // right single quotation mark
        case 0x00B4: // acute accent
            return u'\'';
        case 0x00BB: // right guillemet
            return u'"';
        case 0x2022: // bullet
            return u'.';
        default:
            return ch;
        }
    };
    // Text without any of these characters is encoded as it stands, without making a copy.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [&](QChar ch) { return plainForm(ch.unicode()) == ch.unicode(); });
    if (plain)
        return m_codeTable.encodeStrict(text);
    QString converted = text;
    for (QChar& ch : converted)
        ch = QChar(plainForm(ch.unicode()));
    return m_codeTable.encodeStrict(converted);
}

void EscPosGenerator::line(const QByteArray& text, const EscPosStyles& styles, int linesAfter)
{
    segment(text, 0, kGridColumns, styles);
    // A negative linesAfter counts as 0, so the line itself is still ended.
    m_bytes += QByteArray(1 + std::max(0, linesAfter), LF);
}

void EscPosGenerator::line(const QString& text, const EscPosStyles& styles, int linesAfter)
{
    line(encodeText(text), styles, linesAfter);
}

void EscPosGenerator::row(const std::vector<EscPosColumn>& columns)
{
    // The widths are added up before anything is written, so a refused row leaves the buffer as it
    // was.
    int total = 0;
    for (const EscPosColumn& column : columns)
        total += column.width;
    if (total != kGridColumns)
        throw std::invalid_argument("The column widths of a row must add up to 12");
    int start = 0;
    for (const EscPosColumn& column : columns) {
        segment(column.bytes, start, column.width, column.styles);
        start += column.width;
    }
    m_bytes += LF;
}

int EscPosGenerator::columnCharacters(int startColumn, int width, int widthFactor) const
{
    // Rounded down, since a part of a character does not fit: 139 dots of room at 12 dots a
    // character hold 11. A column narrower than the gap holds 0.
    const double room = m_geometry.gridPosition(startColumn + width) - kColumnGap - m_geometry.gridPosition(startColumn);
    return std::max(0, int(std::floor(room / m_geometry.characterWidth(widthFactor))));
}

void EscPosGenerator::rule(char ch)
{
    line(QByteArray(m_geometry.charactersPerLine, ch));
}

void EscPosGenerator::feed(int lines)
{
    m_bytes += QByteArray(std::max(0, lines), LF);
}

void EscPosGenerator::image(const QImage& picture, EscPosAlign align)
{
    // The loop below reads each row as QRgb values, which needs this 32-bit format.
    QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int maxWidth = int(m_geometry.printableDots);
    if (source.width() > maxWidth)
        source = source.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // Rounded up to whole bytes: 100 pixels take 13 bytes, and the last 4 bits stay blank.
    const int widthBytes = (source.width() + 7) / 8;
    const int height = source.height();
    setAlign(align);
    // The width is given in bytes and the height in rows; a height of 300 is sent as 44, 1 (44 + 1
    // × 256).
    append(m_bytes, {GS, 'v', '0', 0, widthBytes % 256, widthBytes / 256, height % 256, height / 256});
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int byteIndex = 0; byteIndex < widthBytes; ++byteIndex) {
            uchar packed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The leftmost pixel is the highest bit: x = 10 is bit 2 of byte 1, so the mask is
                // 0x20.
                const int x = byteIndex * 8 + bit;
                if (x >= source.width())
                    break;
                const QRgb pixel = pixels[x];
                // Transparent counts as paper; dark means luminance below the middle.
                const bool dark = qAlpha(pixel) >= 128 && qGray(pixel) < 128;
                if (dark)
                    packed |= uchar(0x80 >> bit);
            }
            m_bytes += char(packed);
        }
    }
}

void EscPosGenerator::printAndFeed(int lines)
{
    // The count is a single byte, so 300 is sent as 255 instead of wrapping round to 44.
    append(m_bytes, {ESC, 'd', std::clamp(lines, 0, 255)});
}

void EscPosGenerator::fontB()
{
    append(m_bytes, {ESC, 'M', 1});
    // Taken from m_paper. Segments already in the buffer keep the positions worked out for the
    // earlier font.
    m_geometry = PaperGeometry::ofFontB(m_paper);
}

namespace {

bool printsDot(QRgb pixel, bool premultiplied)
{
    // A painted picture (premultiplied) is read as it is: its opaque pixels are their own colour,
    // and only the few partly transparent ones (antialiased edges) are unpremultiplied, as a
    // conversion of the whole picture would.
    if (premultiplied && qAlpha(pixel) != 255)
        return qAlpha(pixel) >= 128 && EscPosGenerator::isDark(qUnpremultiply(pixel));
    return EscPosGenerator::isDark(pixel);
}

// One byte a pixel of a row, 1 where it prints. A painted picture is made of runs of one colour:
// each colour is judged once a run.
void readDots(const QRgb* pixels, int width, bool premultiplied, uchar* dots)
{
    // Read before the loop starts, so width must be at least 1.
    QRgb last = pixels[0];
    uchar lastPrints = uchar(printsDot(last, premultiplied));
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = pixels[x];
        if (pixel != last) {
            last = pixel;
            lastPrints = uchar(printsDot(pixel, premultiplied));
        }
        dots[x] = lastPrints;
    }
}

} // namespace

// Each band goes through three groups of eight rows. A group is first read into dots, one byte a
// pixel, and then turned on its side so that eight dots above one another become one byte of a
// column.
void EscPosGenerator::bitImageBands(const QImage& picture, const EscPosStyles& styles)
{
    constexpr int kBandRows = 24;
    constexpr int kByteRows = 8; // the rows that make one byte of a band's column
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    // The copy stays alive and unchanged to the end of the method, which lastPixels relies on when
    // it points into a row across bands.
    const QImage source = premultiplied ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    const size_t rowBytes = size_t(std::max(0, width));
    std::vector<uchar> dots(kByteRows * rowBytes);
    // A row like the one read before it (a QR module is several rows high) takes its dots.
    std::vector<uchar> lastDots(rowBytes);
    const QRgb* lastPixels = nullptr;
    applyStyles(styles);
    // With line spacing 0 the line feed after a band moves the paper no further than the band's
    // height, so the bands join without white stripes.
    append(m_bytes, {FS, '.', ESC, '3', 0});
    // Three bytes for each column, top byte first. Every byte is written again in each band, so
    // the buffer needs no clearing in between.
    QByteArray band(qsizetype(width) * 3, '\0');
    for (int top = 0; top < height; top += kBandRows) {
        // The width is counted in dot columns: 576 is sent as 64, 2.
        append(m_bytes, {ESC, '*', 33, width % 256, width / 256});
        char* columns = band.data();
        for (int byte = 0; byte < kBandRows / kByteRows; ++byte) {
            for (int dot = 0; dot < kByteRows; ++dot) {
                uchar* rowDots = dots.data() + size_t(dot) * rowBytes;
                const int y = top + byte * kByteRows + dot;
                if (y >= height) { // the last band is completed with rows that print nothing
                    std::fill(rowDots, rowDots + rowBytes, uchar(0));
                    continue;
                }
                const auto* pixels = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                // lastDots holds the dots of the row at lastPixels; the two must change together
                // or a repeated row would print the wrong dots.
                if (lastPixels && std::memcmp(pixels, lastPixels, rowBytes * sizeof(QRgb)) == 0) {
                    std::memcpy(rowDots, lastDots.data(), rowBytes);
                    continue;
                }
                readDots(pixels, width, premultiplied, rowDots);
                std::memcpy(lastDots.data(), rowDots, rowBytes);
                lastPixels = pixels;
            }
            const uchar* row = dots.data();
            // Eight columns at once: each dot is 0 or 1 in a byte of its own, so a row's eight
            // bytes shifted by the dot's place keep each column's bit within the column's byte.
            size_t x = 0;
            for (; x + 8 <= rowBytes; x += 8) {
                std::uint64_t bits = 0;
                for (int dot = 0; dot < kByteRows; ++dot) {
                    std::uint64_t eight = 0;
                    // memcpy reads the eight bytes at any alignment. Loading and storing use the
                    // same byte order, so column i comes back as byte i on any machine.
                    std::memcpy(&eight, row + size_t(dot) * rowBytes + x, sizeof eight);
                    // The top row gets the highest bit: if only rows 0 and 2 print, the byte is
                    // 0x80 | 0x20 = 0xA0. A shift of at most 7 cannot carry a dot into the next
                    // column's byte.
                    bits |= eight << (kByteRows - 1 - dot);
                }
                uchar column[sizeof bits];
                std::memcpy(column, &bits, sizeof bits);
                for (size_t i = 0; i < sizeof bits; ++i)
                    columns[(x + i) * 3 + size_t(byte)] = char(column[i]);
            }
            // The columns left when the width is no multiple of 8: of 100 columns, 96 are done
            // above and 4 here.
            for (; x < rowBytes; ++x) {
                uint bits = 0;
                for (int dot = 0; dot < kByteRows; ++dot)
                    bits |= uint(row[size_t(dot) * rowBytes + x]) << (kByteRows - 1 - dot);
                columns[x * 3 + size_t(byte)] = char(bits);
            }
        }
        m_bytes += band;
        m_bytes += LF;
    }
    append(m_bytes, {ESC, '2'});
}

void EscPosGenerator::cut(bool partial)
{
    append(m_bytes, {GS, 'V', partial ? 1 : 0});
}

void EscPosGenerator::feedAndCut()
{
    feed(5);
    append(m_bytes, {GS, 'V', 48});
}

void EscPosGenerator::beep(uchar times, uchar duration)
{
    append(m_bytes, {ESC, 'B', times, duration});
}

void EscPosGenerator::drawerPulse(EscPosDrawerPin pin, uchar onTime, uchar offTime)
{
    append(m_bytes, {ESC, 'p', int(pin), onTime, offTime});
}

int EscPosGenerator::positionOf(const QByteArray& text, int startColumn, int width, const EscPosStyles& styles) const
{
    // A whole line starts at 0 and leaves its alignment to ESC a; only narrower columns have
    // theirs worked out in dots.
    if (width >= kGridColumns)
        return 0;
    const double start = m_geometry.gridPosition(startColumn);
    const double end = m_geometry.gridPosition(startColumn + width);
    // A double-width text takes twice the room, so the style counts here. For a column ending at
    // dot 288, a right-aligned text of 60 dots starts at 288 - 5 - 60 = 223.
    const double textWidth = text.size() * m_geometry.characterWidth(styles.width);
    double position = start;
    if (styles.align == EscPosAlign::right)
        position = end - kColumnGap - textWidth;
    else if (styles.align == EscPosAlign::center)
        position = start + (end - kColumnGap - start) / 2 - textWidth / 2;
    // A right-aligned text too long for its column starts further left, over the column before it,
    // but not below 0.
    return position < 0 ? 0 : int(std::round(position));
}

void EscPosGenerator::segment(const QByteArray& text, int startColumn, int width, const EscPosStyles& styles)
{
    const int position = positionOf(text, startColumn, width, styles);
    append(m_bytes, {ESC, '$', position % 256, position / 256});
    applyStyles(styles);
    append(m_bytes, {FS, '.'});
    if (m_selectsCodeTable)
        append(m_bytes, {ESC, 't', m_codeTableNumber});
    m_bytes += text;
}

void EscPosGenerator::setAlign(EscPosAlign align)
{
    if (align == m_sent.align)
        return;
    // Relies on the order of EscPosAlign: left, center and right are sent as the digits '0', '1'
    // and '2'.
    append(m_bytes, {ESC, 'a', '0' + int(align)});
    m_sent.align = align;
}

void EscPosGenerator::applyStyles(const EscPosStyles& styles)
{
    setAlign(styles.align);
    if (styles.bold != m_sent.bold) {
        append(m_bytes, {ESC, 'E', styles.bold ? 1 : 0});
        m_sent.bold = styles.bold;
    }
    if (styles.height != m_sent.height || styles.width != m_sent.width) {
        // One byte carries both factors less one, height in the low half and width in the high
        // half: double width alone is 16, both doubled is 17. So a change in either sends both.
        append(m_bytes, {GS, '!', (styles.height - 1) + 16 * (styles.width - 1)});
        m_sent.height = styles.height;
        m_sent.width = styles.width;
    }
}
