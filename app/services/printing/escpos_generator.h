#pragma once

#include "app/services/printing/code_table.h"
#include "app/services/printing/paper_size.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

enum class EscPosAlign { left, center, right };

// The print style of a text segment. height and width are the character size factors (1 or 2).
struct EscPosStyles {
    EscPosAlign align = EscPosAlign::left;
    bool bold = false;
    int height = 1;
    int width = 1;

    bool operator==(const EscPosStyles&) const = default;
};

// One column of a row: its bytes (already in the printer's code table), its width in grid
// columns (a row's widths add up to 12) and its style.
struct EscPosColumn {
    QByteArray bytes;
    int width = 12;
    EscPosStyles styles;
};

enum class EscPosDrawerPin : uchar { pin2 = 0x30, pin5 = 0x31 };

// Builds an ESC/POS byte stream for one ticket. Every text segment is placed at an absolute
// position (ESC $), then carries the style changes since the last segment, cancels the
// double-byte mode (FS .) and selects the code table (ESC t). The generator remembers the
// alignment, emphasis and character size last sent and sends only what changes.
class EscPosGenerator {
public:
    // codeTable encodes the texts given as text; codeTableNumber is its ESC t number on the printer.
    EscPosGenerator(PaperSize paper, const CodeTable& codeTable, int codeTableNumber);

    const PaperGeometry& geometry() const { return m_geometry; }
    const QByteArray& bytes() const { return m_bytes; }
    // Room for a stream of about `total` bytes at once, rather than grown step by step (each step
    // a new block whose pages are touched afresh).
    void reserve(qsizetype total) { m_bytes.reserve(total); }

    // ESC @ (printer reset) followed by ESC t n.
    void initialize();
    // Whether text segments select the code table (ESC t n); they do unless told otherwise. The
    // event tickets send their Latin-1 text without it.
    void setSelectsCodeTable(bool selects) { m_selectsCodeTable = selects; }
    // ESC M 1: the smaller font B from here on; positions and rules follow its narrower characters.
    void fontB();
    // A column bit image (ESC * 33, 24 dots high per band) with the style of a text line (no
    // position, no line feed), framed by line spacing 0 (ESC 3 0) and the default one (ESC 2).
    // A dark pixel (isDark) prints; the last band is completed with rows that print nothing.
    void bitImageBands(const QImage& picture, const EscPosStyles& styles);
    // Opaque and darker than the middle grey by ITU-R BT.601 luma, under which the brand colour
    // 0xDC5D2A still prints.
    static bool isDark(QRgb pixel)
    {
        const int luma = (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
        return qAlpha(pixel) >= 128 && luma < 128;
    }
    // A whole-line segment followed by 1 + linesAfter line feeds.
    void line(const QByteArray& text, const EscPosStyles& styles = {}, int linesAfter = 0);
    void line(const QString& text, const EscPosStyles& styles = {}, int linesAfter = 0);
    // Column segments from left to right, then one line feed. Texts are never cut or wrapped
    // here. Throws std::invalid_argument when the widths do not add up to 12.
    void row(const std::vector<EscPosColumn>& columns);
    // How many characters of the current font, at the width factor, a column of `width` grid
    // columns starting at `startColumn` holds before its right edge (and the gap kept there).
    int columnCharacters(int startColumn, int width, int widthFactor = 1) const;
    // A full line of `ch`, left-aligned, plain.
    void rule(char ch = '-');
    void feed(int lines = 1);
    // A raster bit image (GS v 0): dark pixels print; the image is scaled down to the
    // printable width when wider.
    void image(const QImage& picture, EscPosAlign align = EscPosAlign::center);
    // ESC d n: prints what is buffered and feeds n lines (0..255).
    void printAndFeed(int lines);
    // GS V 1 (partial) or GS V 0 (full).
    void cut(bool partial = true);
    // Five empty lines, then a full cut (GS V 48): the paper leaves the cutter past the text.
    void feedAndCut();
    // ESC B n t: n beeps of t × 50 ms.
    void beep(uchar times, uchar duration);
    // ESC p m t1 t2: a pulse on the cash drawer pin, on for t1 × 2 ms, off for t2 × 2 ms.
    void drawerPulse(EscPosDrawerPin pin, uchar onTime, uchar offTime);
    // Appends bytes as they are.
    void raw(const QByteArray& bytes) { m_bytes += bytes; }

    // A text's bytes in the code table, after the typographic quote, guillemet and bullet are
    // made plain. Throws EncodingError for a character the table lacks.
    QByteArray encodeText(const QString& text) const;

private:
    void segment(const QByteArray& text, int startColumn, int width, const EscPosStyles& styles);
    void applyStyles(const EscPosStyles& styles);
    void setAlign(EscPosAlign align);
    int positionOf(const QByteArray& text, int startColumn, int width, const EscPosStyles& styles) const;

    PaperSize m_paper;
    PaperGeometry m_geometry;
    const CodeTable& m_codeTable;
    int m_codeTableNumber;
    QByteArray m_bytes;
    EscPosStyles m_sent; // the style the printer holds now
    bool m_selectsCodeTable = true;
};
