/*
 * Measures and paints the pieces tiles are made of: text, pills, price rows, cards, thumbnails and
 * product placeholders. Functions that take a painter pointer also work without one and then paint
 * nothing, while those that take a reference need a live painter. wrappedLines decides the line
 * breaks for wrappedText, which packageCard calls twice, first to measure its title and then to
 * paint it. The card helpers return the outline they filled, so that callers can clip or paint
 * over the same shape. Product placeholders choose between initials and a drawn parcel by what
 * productInitials finds in the name.
 */
#include "app/presentation/components/tile_painting.h"

#include "app/config/app_themes.h"
#include "app/presentation/components/network_image.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace TilePainting {

QFont font(const QFont& base, int pixelSize, QFont::Weight weight, bool italic)
{
    QFont result = base;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    result.setItalic(italic);
    return result;
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Replaces the alpha the colour came with; the two are not multiplied.
    color.setAlphaF(float(opacity));
    return color;
}

QSize pill(QPainter* painter, const QPoint& at, const QString& text, const QFont& font, const QColor& textColor,
           const QColor& fill, const QColor& border)
{
    const QFontMetrics metrics(font);
    // Leaves 8 pixels on each side of the text and 3 above and below: a text 40 wide in a font 14
    // high gives a pill of 56 × 20.
    const QSize size(metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A fully transparent border means no pen at all, not an invisible line.
        painter->setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        painter->setBrush(fill);
        // The half-pixel inset centres the 1 pixel border on whole pixels and keeps it inside
        // size; a radius of half the height makes the ends round.
        painter->drawRoundedRect(QRectF(QRect(at, size)).adjusted(0.5, 0.5, -0.5, -0.5), size.height() / 2.0, size.height() / 2.0);
        painter->setFont(font);
        painter->setPen(textColor);
        painter->drawText(QRect(at, size), Qt::AlignCenter, text);
        painter->restore();
    }
    return size;
}

QStringList priceRow(QPainter& painter, const QRect& rect, const QString& label, const QFont& labelFont,
              const QColor& labelColor, const std::vector<PricePart>& parts, const PriceRowStyle& style)
{
    constexpr int gap = 6;
    // Whole pixels, rounded up: a text is cut when given its advance rounded to the nearest.
    const auto widthOf = [](const QFont& f, const QString& text) {
        return int(std::ceil(QFontMetricsF(f).horizontalAdvance(text)));
    };
    std::vector<QFont> fonts;
    std::vector<int> widths;
    int charged = 0;
    int all = 0;
    for (const PricePart& part : parts) {
        QFont f = font(style.base, style.pixelSize, part.struck ? QFont::Normal : QFont::Bold);
        f.setStrikeOut(part.struck);
        fonts.push_back(f);
        widths.push_back(widthOf(f, part.text));
        // The gap is added only from the second price on, so the sums hold no gap at either end.
        all += widths.back() + (all > 0 ? gap : 0);
        if (!part.struck)
            charged += widths.back() + (charged > 0 ? gap : 0);
    }
    const int labelWidth = label.isEmpty() ? 0 : widthOf(labelFont, label);
    // The label stays only if it fits beside every price at full width. So whenever prices must be
    // cut below, the label is already gone and room is the whole rect.
    const bool withLabel = labelWidth > 0 && labelWidth + all <= rect.width();
    const int room = rect.width() - (withLabel ? labelWidth : 0);

    // What each price gets: all it needs when everything fits; else the struck ones share what
    // the charged ones leave, each left out when too little is left to show more than an ellipsis.
    std::vector<int> given = widths;
    if (all > room) {
        // With a room of 100, a charged price of 50 and a struck one of 60, all is 116 and spare
        // is 50. The struck price gets min(60, 50 - 6) = 44, and 44 + 6 + 50 fills the room
        // exactly. If the charged prices alone exceed the room, spare is negative and every struck
        // price gets 0.
        int spare = room - charged;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].struck)
                continue;
            const int width = std::min(widths[i], spare - gap);
            // The least useful width is one digit and the ellipsis, measured in this price's own
            // font.
            const int least = widthOf(fonts[i], QStringLiteral("0…"));
            given[i] = width >= least ? width : 0;
            spare -= given[i] > 0 ? given[i] + gap : 0;
        }
    }

    QStringList painted;
    painter.save();
    int x = rect.left();
    if (withLabel) {
        painted << label;
        painter.setFont(labelFont);
        painter.setPen(labelColor);
        painter.drawText(QRect(x, rect.top(), labelWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += labelWidth;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Charged prices keep their full width in given, so this limit is what holds them inside
        // rect when they alone are too wide. QRect::right() is left + width - 1, hence the + 1.
        const int width = std::min(given[i], rect.right() + 1 - x);
        if (width <= 0)
            continue;
        const QString shown = QFontMetrics(fonts[i]).elidedText(parts[i].text, Qt::ElideRight, width);
        painter.setFont(fonts[i]);
        painter.setPen(parts[i].struck ? style.struck : style.current);
        painter.drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painted << shown;
        // Advances by the text really shown, since an elided text can be narrower than its
        // allotted width. A skipped price adds neither width nor gap.
        x += widthOf(fonts[i], shown) + gap;
    }
    painter.restore();
    return painted;
}

QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines, Qt::TextElideMode lastLineElision)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // A single word wider than the line is broken inside instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line holds its text only once it has a width, so textStart and textLength are read
        // after this.
        line.setLineWidth(width);
        // Reached on the last allowed line: with maxLines 2, when one line is already stored.
        // simplified() turns line breaks in the rest into spaces, and elidedText leaves a rest
        // that fits uncut.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The rest on one last line, cut to fit.
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), lastLineElision, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Callers can count on at least one line, so wrappedText never reports a height of 0 for an
    // empty text.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

int wrappedText(QPainter* painter, const QRect& area, const QString& text, const QFont& font, const QColor& color,
                int maxLines, Qt::TextElideMode lastLineElision)
{
    const QFontMetrics metrics(font);
    const QStringList lines = wrappedLines(text, font, area.width(), maxLines, lastLineElision);
    if (painter) {
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QRect(area.left(), area.top() + i * metrics.height(), area.width(), metrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        painter->restore();
    }
    // The height follows from the line count alone, so measuring with a null painter and painting
    // agree. The area's own height is not used to limit the lines.
    return int(lines.size()) * metrics.height();
}

void box(QPainter* painter, const QRect& rect, const QColor& fill, int radius)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect), radius, radius);
    painter->restore();
}

int rowWidth(const QStyleOptionViewItem& option)
{
    // While a view asks for size hints, the option's rect need not be the row's final one, so the
    // viewport decides. The rect serves only when the option's widget is not an item view.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QPainterPath shadowedCard(QPainter& painter, const QRect& rect, const QColor& fill, int radius)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect), radius, radius);
    // The shadow goes first and 2 pixels lower, so an opaque fill leaves only its bottom edge in
    // sight.
    painter.fillPath(outline.translated(0, 2), QColor(0, 0, 0, 30));
    painter.fillPath(outline, fill);
    return outline;
}

QPainterPath tappableCard(QPainter& painter, const QRect& rect, const QColor& fill, bool hovered)
{
    // There is no save and restore here: antialiasing stays on for whatever the caller paints
    // next.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shadowedCard(painter, rect, fill);
    if (hovered)
        painter.fillPath(outline, withOpacity(QColor::fromRgba(0xFFDC5D2A), 0.06));
    return outline;
}

void thumbnail(QPainter& painter, const QRect& rect, const QString& address)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect), 10, 10);
    // Painted before the lookup, so the box shows grey as long as the loader gives no picture.
    painter.fillPath(rounded, QColor(0xE0, 0xE0, 0xE0));
    painter.save();
    painter.setClipPath(rounded);
    // Asks for the picture in device pixels to keep it sharp: a 67 pixel rect on a screen of ratio
    // 2 asks for 134.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (const auto pixmap = NetworkImageLoader::instance().picture(address, rect.size() * ratio))
        painter.drawPixmap(rect, *pixmap);
    painter.restore();
    // The border comes after restore() has lifted the clip, which would cut off its outer half.
    // drawPath also fills with the current brush, so the painter is expected to arrive without
    // one.
    painter.setPen(QPen(QColor::fromRgba(0xFFDC5D2A), 1));
    painter.drawPath(rounded);
}

void packageCard(QPainter& painter, const QRect& rect, const QString& label, const QString& count, const QColor& accent,
                 const QFont& base, bool hovered, const std::function<void(QPainter&, const QRectF& symbol)>& paintSymbol)
{
    constexpr qreal kRadius = 10;
    constexpr int kPadding = 8;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, kRadius, kRadius);

    QLinearGradient body(card.topLeft(), card.bottomRight());
    body.setColorAt(0, withOpacity(accent, hovered ? 0.8 : 0.7));
    body.setColorAt(1, withOpacity(accent, hovered ? 0.5 : 0.4));
    painter.fillPath(outline, body);

    const QFont title = font(base, 13, QFont::DemiBold);
    const QFont countFont = font(base, 12);
    const QFontMetrics countMetrics(countFont);
    const int textWidth = rect.width() - 2 * kPadding;
    // Measured before anything is placed, because one or two title lines change the footer's
    // height and with it the room left for the symbol. The colour plays no part without a painter.
    const int titleHeight = wrappedText(nullptr, QRect(0, 0, textWidth, 0), label, title, Qt::black, 2);
    const int footerHeight = kPadding + titleHeight + 2 + countMetrics.height() + kPadding;
    const QRect footer(rect.left(), rect.bottom() + 1 - footerHeight, rect.width(), footerHeight);

    const QRectF symbolRoom(rect.left(), rect.top(), rect.width(), footer.top() - rect.top());
    // Keeps 4 pixels free above and below the symbol in a low card: a room 50 high gives a side of
    // 42, and from 68 on it stays at 60.
    const qreal side = std::min<qreal>(60, symbolRoom.height() - 8);
    paintSymbol(painter, QRectF(symbolRoom.center().x() - side / 2, symbolRoom.center().y() - side / 2, side, side));

    // The footer is a plain rectangle, so without the clip its lower corners would stick out of
    // the rounded card. The inner save and restore confine the clip to this fill.
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(footer, withOpacity(Qt::white, 0.85));
    painter.restore();
    wrappedText(&painter, QRect(footer.left() + kPadding, footer.top() + kPadding, textWidth, titleHeight), label, title,
                QColor(0x21, 0x21, 0x21), 2);
    painter.setFont(countFont);
    painter.setPen(QColor(0x75, 0x75, 0x75));
    painter.drawText(QRect(footer.left() + kPadding, footer.top() + kPadding + titleHeight + 2, textWidth, countMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, countMetrics.elidedText(count, Qt::ElideRight, textWidth));

    // The border is drawn last, so the footer does not cover its lower part.
    painter.setPen(QPen(accent, 0.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

} // namespace TilePainting

// ---- product placeholder ----------------------------------------------------------------------

ProductTileColors ProductTileColors::of(const AppTheme& theme)
{
    const ColorScheme& s = theme.colorScheme;
    ProductTileColors colors;
    colors.card = theme.isNight() ? s.surfaceContainerHigh : s.surfaceContainerLowest;
    colors.footer = colors.card;
    // Slightly see-through, so a footer laid over a picture lets a trace of it show.
    colors.footer.setAlphaF(0.95);
    colors.text = s.onSurface;
    colors.mutedText = s.onSurfaceVariant;
    colors.placeholderFill = theme.isNight() ? s.surfaceContainerHighest : s.surfaceContainer;
    colors.placeholderText = s.onSurfaceVariant;
    return colors;
}

QString productInitials(const QString& name)
{
    QString initials;
    bool inWord = false;
    // A word is a run of letters and digits, and any other character ends it, an apostrophe
    // included: "Jus d'orange" gives "JD". inWord makes only the first character of a run count.
    for (const QChar c : name) {
        const bool wordChar = c.isLetterOrNumber();
        if (wordChar && !inWord) {
            initials += c.toUpper();
            if (initials.size() == 2)
                break;
        }
        inWord = wordChar;
    }
    return initials;
}

namespace {

// A closed parcel: a box with its lid line and the tape down the middle.
void paintParcel(QPainter& painter, const QRectF& box, const QColor& color)
{
    // The parcel takes 34% of the shorter side: a box of 100 × 200 gives a side of 34 and a line
    // about 2.4 wide. Small parcels keep a line of 1.5.
    const qreal side = std::min(box.width(), box.height()) * 0.34;
    const QRectF parcel(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.setPen(QPen(color, std::max<qreal>(1.5, side / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(parcel, side / 10, side / 10);
    const qreal lid = parcel.top() + side * 0.3;
    painter.drawLine(QPointF(parcel.left(), lid), QPointF(parcel.right(), lid));
    // The tape runs from the top edge across the lid line to half the parcel's height (0.3 + 0.2
    // of side).
    painter.drawLine(QPointF(parcel.center().x(), parcel.top()), QPointF(parcel.center().x(), lid + side * 0.2));
}

} // namespace

void paintProductPlaceholder(QPainter& painter, const QRectF& box, const QString& name, const ProductTileColors& colors)
{
    painter.fillRect(box, colors.placeholderFill);
    paintProductPlaceholderMark(painter, box, name, colors);
}

void paintProductPlaceholderMark(QPainter& painter, const QRectF& box, const QString& name, const ProductTileColors& colors)
{
    // Font, pen and brush change below in either branch, so the caller's state is kept here.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QString initials = productInitials(name);
    if (initials.isEmpty()) {
        paintParcel(painter, box, colors.placeholderText);
    } else {
        QFont font = painter.font();
        // The text is 30% of the shorter side, but at least 10 pixels: a box of 80 × 60 gives 18,
        // one of 30 × 30 gives 10 instead of 9.
        font.setPixelSize(std::max(10, int(std::min(box.width(), box.height()) * 0.3)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(colors.placeholderText);
        painter.drawText(box, Qt::AlignCenter, initials);
    }
    painter.restore();
}
