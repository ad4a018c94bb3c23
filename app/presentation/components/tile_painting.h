#pragma once

// Small painting steps shared by the painted tiles of list views. Each takes a painter that may
// be null: then it only measures, so a delegate's size hint and its paint() run the same code.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct AppTheme;

class QPainter;
class QPainterPath;
class QStyleOptionViewItem;

namespace TilePainting {

QFont font(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);

// A colour at an opacity (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

// A rounded label: text in textColor on fill, with an optional border, at (x, y); gives its size.
QSize pill(QPainter* painter, const QPoint& at, const QString& text, const QFont& font, const QColor& textColor,
           const QColor& fill, const QColor& border = Qt::transparent);

// Text wrapped to width at (x, y), at most maxLines lines (0: no limit), the last one cut with an
// ellipsis (at its end, or where lastLineElision says) when more would be needed; gives the
// height used.
int wrappedText(QPainter* painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                int maxLines = 0, Qt::TextElideMode lastLineElision = Qt::ElideRight);
// The lines wrappedText paints.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines = 0,
                         Qt::TextElideMode lastLineElision = Qt::ElideRight);

// One price of a row, as painted, in painting order: a struck price is a former one.
struct PricePart {
    QString text;
    bool struck = false;
    bool operator==(const PricePart&) const = default;
};

// How a row of prices is painted: the prices at pixelSize of base, the one charged in bold and
// current, a struck one in normal weight, struck through, in struck.
struct PriceRowStyle {
    QFont base;
    int pixelSize = 12;
    QColor current;
    QColor struck;
};

// A row of prices in rect, after label (may be empty) in labelFont and labelColor. The price
// charged is never cut while the row can hold it: in a row too narrow for everything, the label
// is left out first, then the struck prices are cut short, then left out. Gives the texts painted.
QStringList priceRow(QPainter& painter, const QRect& rect, const QString& label, const QFont& labelFont,
              const QColor& labelColor, const std::vector<PricePart>& parts, const PriceRowStyle& style);

// A rounded box with a fill, behind content painted afterwards.
void box(QPainter* painter, const QRect& rect, const QColor& fill, int radius = 8);

// The width a row of a list view is painted at: its view's viewport width.
int rowWidth(const QStyleOptionViewItem& option);

// A card: a rounded box with a soft grey shadow under it; gives its outline for clipping.
QPainterPath shadowedCard(QPainter& painter, const QRect& rect, const QColor& fill, int radius = 10);
// The shadowed card of a tappable row, in the screen's background colour and tinted with the
// brand colour under the mouse; turns antialiasing on.
QPainterPath tappableCard(QPainter& painter, const QRect& rect, const QColor& fill, bool hovered);

// The 67 × 67 picture of a tile: grey behind, corners of radius 10, a thin brand-coloured border;
// the picture at address is drawn once the network loader has it.
void thumbnail(QPainter& painter, const QRect& rect, const QString& address);

// The card of a package tile: corners of radius 10 and a thin accent border, a diagonal accent
// gradient (stronger under the mouse) with the symbol painted by paintSymbol, 60 high at most,
// in the middle of the room above a light footer that holds the label (two lines at most) and,
// under it in grey, the count line.
void packageCard(QPainter& painter, const QRect& rect, const QString& label, const QString& count, const QColor& accent,
                 const QFont& font, bool hovered, const std::function<void(QPainter&, const QRectF& symbol)>& paintSymbol);

} // namespace TilePainting

// ---- product placeholder ----------------------------------------------------------------------

// The colours of a product tile in the theme in force: the card, its footer, the texts, and the
// picture box of a product without a picture of its own.
struct ProductTileColors {
    QColor card;
    QColor footer;
    QColor text;
    QColor mutedText;
    QColor placeholderFill;
    QColor placeholderText;

    static ProductTileColors of(const AppTheme& theme);
    bool operator==(const ProductTileColors&) const = default;
};

// Up to two characters standing for a product: the first letter or digit of each of its first two
// words, upper case ("Riz gras" gives "RG", "Poulet" gives "P"); empty when the name has none.
QString productInitials(const QString& name);

// What a product without a picture shows in its picture box: a plain tinted box with the
// product's initials in the middle, or a parcel symbol when the name gives none.
void paintProductPlaceholder(QPainter& painter, const QRectF& box, const QString& name, const ProductTileColors& colors);
// Only the mark of the placeholder (the initials or the symbol), for a box already tinted.
void paintProductPlaceholderMark(QPainter& painter, const QRectF& box, const QString& name, const ProductTileColors& colors);
