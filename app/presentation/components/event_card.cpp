#include "app/presentation/components/event_card.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/tile_painting.h"
#include "app/utils/event_dates.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

} // namespace

QString EventCard::datesText(const EventModel& event, const QString& language)
{
    // A missing end date is passed on as an empty text.
    return eventDatesText(event.dateStart, event.dateEnd.value_or(QString()), language);
}

void EventCard::paint(QPainter& painter, const QRect& rect, const EventModel& event, const QPalette& palette,
                      const QFont& font, bool hovered)
{
    painter.save();
    // The gap between cards is taken from the bottom of the row: a rect 250 high gives a card of
    // 241.
    const QRect card = rect.adjusted(2, 0, -2, -kSpacing);
    const QPainterPath outline = TilePainting::tappableCard(painter, card, palette.color(QPalette::Window), hovered);

    // The clip cuts the picture to the card's rounded corners; the inner save and restore keep it
    // off the text.
    painter.save();
    painter.setClipPath(outline);
    const QRect picture(card.left(), card.top(), card.width(), kPictureHeight);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    NetworkImageLoader& pictures = NetworkImageLoader::instance();
    // Asked for in device pixels to stay sharp: at a ratio of 2, a 300 by 150 area asks for 600 by
    // 300. The fallback check must use the same size.
    const QSize pixels = picture.size() * ratio;
    const std::optional<QPixmap> pixmap = pictures.picture(event.image, pixels);
    if (pixmap && !pictures.gaveFallback(event.image, pixels)) {
        painter.drawPixmap(picture, *pixmap);
    } else {
        // No picture of its own: the application's, at its own size, on the banner's band.
        painter.fillRect(picture, palette.color(QPalette::AlternateBase));
        // The application's picture is tried only when the loader returned a pixmap, at a height
        // of 128 (150 - 22); if there was none or it cannot be painted, the placeholder is drawn.
        if (!pixmap || !paintFallbackPicture(painter, picture, ratio, kPictureHeight - 22))
            paintNetworkImagePlaceholder(painter, picture, palette.color(QPalette::PlaceholderText));
    }
    painter.restore();

    const QString language = AppLocalizations::of().languageCode();
    const QColor text = palette.color(QPalette::WindowText);
    // With the card's top at 0 the lines start at 159, 187 and 213, and the last ends at 232,
    // inside the card's 240.
    int y = picture.bottom() + 10;
    const QRect lines = card.adjusted(12, 0, -12, 0);
    painter.setPen(text);
    const QFont title = TilePainting::font(font, 19, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(lines.left(), y, lines.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(event.name, Qt::ElideRight, lines.width()));
    y += 28;
    const QFont small = TilePainting::font(font, 14);
    painter.setFont(small);
    const QFontMetrics metrics(small);
    painter.setPen(kBrand);
    painter.drawText(QRect(lines.left(), y, 20, 20), Qt::AlignCenter, QStringLiteral("\u25A6"));
    painter.setPen(text);
    painter.drawText(QRect(lines.left() + 24, y, lines.width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(datesText(event, language), Qt::ElideRight, lines.width() - 24));
    y += 26;
    painter.setPen(kBrand);
    painter.drawText(QRect(lines.left(), y, 20, 20), Qt::AlignCenter, QStringLiteral("\u25C9"));
    painter.setPen(text);
    painter.drawText(QRect(lines.left() + 24, y, lines.width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(event.lieu, Qt::ElideRight, lines.width() - 24));
    painter.restore();
}

EventListModel::EventListModel(QObject* parent)
    : RecordListModel<EventModel>([](const EventModel& event) { return event.name; }, parent)
{
}

EventCardDelegate::EventCardDelegate(QAbstractItemView* view) : TileDelegate(view)
{
    // The view is the connection's context, so the link to the shared loader ends with the view
    // and the lambda never runs on a deleted one.
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, view, [view] { view->viewport()->update(); });
}
