/*
 * Paints a price row into an image at four widths and checks, from the list of texts priceRow
 * returns, what was kept, shortened or dropped. The widths are computed from the fonts' own
 * measurements, so the cases hold whatever font the platform supplies.
 */
#include "app/presentation/components/tile_painting.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using TilePainting::PricePart;

// A tile's or a cart line's prices in a row that may be too narrow for them: the price charged
// must stay whole; what goes first is the label, then the former (struck) price.
TEST(PriceRow, ThePriceChargedStaysWholeWhateverTheWidth)
{
    const QFont base = QGuiApplication::font();
    const TilePainting::PriceRowStyle style{base, 12, Qt::black, Qt::gray};
    const QFont labelFont = TilePainting::font(base, 11);
    const QString label = QStringLiteral("Prix : ");
    const std::vector<PricePart> parts{{QStringLiteral("10 500 F CFA"), true}, {QStringLiteral("10 200 F CFA"), false}};

    // These must match the fonts the row paints with, bold for the price charged and struck out
    // for the former one, or the limits below would be off.
    QFont bold = TilePainting::font(base, 12, QFont::Bold);
    QFont struck = TilePainting::font(base, 12);
    struck.setStrikeOut(true);
    const auto widthOf = [](const QFont& f, const QString& text) {
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text)));
    };
    const int labelWidth = widthOf(labelFont, label);
    const int oldWidth = widthOf(struck, parts[0].text);
    const int chargedWidth = widthOf(bold, parts[1].text);
    const int both = oldWidth + 6 + chargedWidth;

    // Narrowing step by step: everything fits; the label goes; half the old price's width is
    // missing, so it is still painted but not whole; 4 pixels beyond the charged price are less
    // than the gap of 6, so it stands alone.
    const struct {
        int width;
        bool label;
        bool oldWhole;
        bool oldShown;
    } cases[] = {
        {labelWidth + both, true, true, true},
        {both, false, true, true},
        {both - oldWidth / 2, false, false, true},
        {chargedWidth + 4, false, false, false},
    };
    for (const auto& c : cases) {
        QImage image(c.width + 20, 30, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        const QStringList painted =
            TilePainting::priceRow(painter, QRect(0, 0, c.width, 18), label, labelFont, Qt::gray, parts, style);
        SCOPED_TRACE(c.width);
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_EQ(painted.last(), parts[1].text);
        EXPECT_EQ(painted.contains(label), c.label);
        EXPECT_EQ(painted.contains(parts[0].text), c.oldWhole);
        // The charged price always counts for one: 3 texts in the first case, 2 in the next two, 1
        // in the last.
        EXPECT_EQ(painted.size(), 1 + int(c.label) + int(c.oldShown));
    }
}
