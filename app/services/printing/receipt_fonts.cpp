#include "app/services/printing/receipt_fonts.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <stdexcept>

namespace {

const char* const kFontFiles[] = {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"};

QString registerBundledFonts()
{
    QString family;
    for (const char* file : kFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw std::runtime_error(std::string("the document font ") + file + " could not be loaded");
        family = families.first();
    }
    return family;
}

QFont fontAt(double pointSize, bool bold)
{
    QFont font(ReceiptFonts::family());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Unhinted outlines keep text widths proportional to the size on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace

QString ReceiptFonts::family()
{
    static const QString registered = registerBundledFonts();
    return registered;
}

QFont ReceiptFonts::measuringFont(double size, bool bold)
{
    return fontAt(size, bold);
}

QFont ReceiptFonts::paintingFont(double size, bool bold, const QPainter& painter)
{
    // The painter is scaled from device dots to points; a point size is turned into dots by the
    // device's own resolution, so it is given here in the 72-dpi measure.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    return fontAt(size * 72.0 / dpi, bold);
}
