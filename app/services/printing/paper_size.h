#pragma once

// The two ticket widths and their geometry in font A (and font B). A line is divided into 12 grid columns
// for positioned text.
enum class PaperSize { mm58, mm80 };

struct PaperGeometry {
    double printableDots = 0;
    int charactersPerLine = 0;

    static PaperGeometry of(PaperSize paper)
    {
        return paper == PaperSize::mm80 ? PaperGeometry{558, 48} : PaperGeometry{372, 32};
    }
    // The same paper in the smaller font B: 42 characters on 58 mm, 64 on 80 mm.
    static PaperGeometry ofFontB(PaperSize paper)
    {
        return paper == PaperSize::mm80 ? PaperGeometry{558, 64} : PaperGeometry{372, 42};
    }
    // The width of one character in dots at the given width factor.
    double characterWidth(int widthFactor = 1) const { return printableDots / charactersPerLine * widthFactor; }
    // The position in dots of grid column `column` (0..12).
    double gridPosition(int column) const { return column == 0 ? 0 : column * printableDots / 12 - 1; }
};
