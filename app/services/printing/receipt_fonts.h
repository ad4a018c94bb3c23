#pragma once

#include <QFont>
#include <QString>

class QPainter;

// The fonts that documents are set in. They ship inside the application (a regular and a bold
// face of one family), so a document looks the same on every PC and nothing is fetched at print
// time.
class ReceiptFonts {
public:
    // The family, registered with the application at its first use. Throws std::runtime_error
    // when the bundled fonts cannot be registered.
    static QString family();
    // The font at `size` points for measuring at 72 dots per inch (1 unit = 1 point).
    static QFont measuringFont(double size, bool bold);
    // The same font for a painter whose unit is the point on a device of any resolution.
    static QFont paintingFont(double size, bool bold, const QPainter& painter);
};
