#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// How a QR symbol is drawn: data modules as dots (or squares), the three finder patterns
// ("eyes") as rings and discs (or squares), each in its own colour, on a light quiet zone, with
// `padding` left around the modules on every side of the target box.
//
// Scanners read dark modules on light paper. Whatever the theme, a symbol is drawn so: a colour
// given for the modules that is not dark (a theme's light text colour, say) is drawn black, a
// background that is not light is drawn white, and the modules keep at least kQuietModules of
// that light around them.
struct QrStyle {
    QColor dotColor = Qt::black;
    QColor eyeColor = Qt::black;
    QColor background = Qt::white;
    bool roundDots = true;
    bool roundEyes = true;
    double padding = 0;
};

// A QR symbol of a text at the lowest error-correction level (L), its version chosen by the
// size of the text; modules are drawn without gaps between them.
class QrCode {
public:
    // The light margin kept around the modules, in modules.
    static constexpr int kQuietModules = 2;

    // Nothing for an empty text or one too long for any version.
    static std::optional<QrCode> encode(const QString& text);

    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_modules[size_t(y * m_size + x)]; }
    // Whether the module belongs to one of the three 7 × 7 finder patterns.
    bool isFinder(int x, int y) const;

    // Draws the symbol centred in box: the quiet zone (the modules and their light margin, at
    // least kQuietModules wide and at most the padding) is filled with the background, the rest
    // of box is left as it is.
    void paint(QPainter& painter, const QRectF& box, const QrStyle& style) const;
    // A square picture of `pixels` × `pixels`.
    QImage image(int pixels, const QrStyle& style) const;

private:
    int m_size = 0;
    std::vector<bool> m_modules;
};
