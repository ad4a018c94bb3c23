#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QPainter;

// What the office documents are made of: runs of text in the fonts built into the application,
// measured in points, and blocks of known height stacked down the page and flowed over as many
// sheets as they need.
namespace document_blocks {

// One run of text in a size (points), weight and colour.
struct TextStyle {
    double size;
    bool bold = false;
    QColor color = Qt::black;
};

// The height of the text wrapped to width (one line's height when the text is empty).
double textHeight(const QString& text, const TextStyle& style, double width);
double textWidth(const QString& text, const TextStyle& style);
// Paints the text in the box, wrapped at words, with the alignment flags.
void drawText(QPainter& painter, const QRectF& box, int flags, const QString& text, const TextStyle& style);

// A piece of a document with its height, painted at a given top in points.
struct Block {
    double height = 0;
    std::function<void(QPainter&, double top)> paint; // none for a plain space
};
Block space(double height);

// The blocks of each sheet, each with its top.
using Pages = std::vector<std::vector<std::pair<double, Block>>>;
// Stacks the blocks from top down to bottom on each sheet and starts a new sheet when one does
// not fit; a space that would open a sheet is dropped. Always at least one (maybe empty) sheet.
Pages flow(std::vector<Block> blocks, double top, double bottom);
void paintPage(const Pages& pages, QPainter& painter, int index);

} // namespace document_blocks
