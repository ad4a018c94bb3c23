/*
 * Draws a card with a ticket type's name, its two figures and a pill at the right edge. The pill
 * is measured first, since its translated word decides how much width is left for the text; the
 * name is then measured to centre the text block, and only after that is the text drawn. showRect
 * gives the pill's place for painting and for callers alike, so both work from the same geometry.
 */
#include "app/presentation/components/stats_ticket_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    TextLanguage textLanguage() const { return language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }
};

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

QString labelled(const QString& label, qint64 value)
{
    // The number is written without digit grouping, so 1200 reads "1200" in either language.
    return label + QStringLiteral(" : ") + QString::number(value);
}

QFont pillFont(const QFont& font)
{
    // One font for measuring and for drawing the pill; two different ones would make the text and
    // its rectangle disagree.
    return TilePainting::font(font, 13, QFont::DemiBold);
}

QString showText(const QString& language)
{
    const LanguageTexts texts{language};
    return Texts::show(texts.textLanguage());
}

} // namespace

QString StatsTicketTile::soldText(const StatisticsTicketModel& ticket, const QString& language)
{
    const LanguageTexts texts{language};
    return labelled(Texts::soldQuantity(texts.textLanguage()),
                    ticket.totalQuantity);
}

QString StatsTicketTile::remainingText(const StatisticsTicketModel& ticket, const QString& language)
{
    const LanguageTexts texts{language};
    return labelled(Texts::remainingQuantity(texts.textLanguage()),
                    ticket.remainingQuantity);
}

QRect StatsTicketTile::showRect(const QRect& row, const QFont& font, const QString& language)
{
    // Must stay the same card as in paint(), or the pill would no longer line up with it.
    const QRect card = row.adjusted(2, 0, -2, -kSpacing);
    // Without a painter the call serves only to get the size. In a card whose right() is 397, a
    // pill 60 wide starts at 397 - 14 - 60 = 323.
    const QSize size = TilePainting::pill(nullptr, {}, showText(language), pillFont(font), Qt::white, kBrand);
    return QRect(QPoint(card.right() - 14 - size.width(), card.center().y() - size.height() / 2), size);
}

void StatsTicketTile::paint(QPainter& painter, const QRect& rect, const StatisticsTicketModel& ticket,
                            const QPalette& palette, const QFont& font, bool hovered)
{
    painter.save();
    const QRect card = rect.adjusted(2, 0, -2, -kSpacing);
    const QPainterPath outline = TilePainting::tappableCard(painter, card, palette.color(QPalette::Window), hovered);

    const QString language = AppLocalizations::of().languageCode();
    const QRect pill = showRect(rect, font, language);
    TilePainting::pill(&painter, pill.topLeft(), showText(language), pillFont(font), Qt::white, kBrand);

    const int left = card.left() + 14;
    // The text ends 12 pixels before the pill: with left at 16 and the pill at 323 it gets 295. In
    // a very narrow row it still gets 40, so the width never turns zero or negative.
    const int width = std::max(40, pill.left() - 12 - left);
    const QColor text = palette.color(QPalette::WindowText);
    const QFont nameFont = TilePainting::font(font, 15, QFont::Medium);
    const QFont smallFont = TilePainting::font(font, 12);
    // The name takes one or two lines; the figures sit under it, the whole block centred.
    const int nameHeight = TilePainting::wrappedText(nullptr, QRect(left, 0, width, 0), ticket.name, nameFont, text, 2);
    // Name, a gap of 4 and two lines of 16. A name 20 high gives 56, so with the card's centre at
    // 40 the block starts at 12 and the figures at 36 and 52.
    const int blockHeight = nameHeight + 4 + 2 * 16;
    int y = card.center().y() - blockHeight / 2;
    TilePainting::wrappedText(&painter, QRect(left, y, width, nameHeight), ticket.name, nameFont, text, 2);
    y += nameHeight + 4;
    painter.setFont(smallFont);
    painter.setPen(text);
    const QFontMetrics metrics(smallFont);
    painter.drawText(QRect(left, y, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(soldText(ticket, language), Qt::ElideRight, width));
    painter.drawText(QRect(left, y + 16, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(remainingText(ticket, language), Qt::ElideRight, width));
    painter.restore();
}

// The function given to the base returns the name, so two types of the same name give the same
// value.
StatisticsTicketListModel::StatisticsTicketListModel(QObject* parent)
    : RecordListModel<StatisticsTicketModel>([](const StatisticsTicketModel& ticket) { return ticket.name; }, parent)
{
}
