/*
 * Paints each ticket of a sale as one block of fixed height and feeds such blocks to a list view.
 * The delegate takes the ticket out of the model for the row and hands it to the block, which
 * draws from top to bottom: event name, framed QR code, ticket name, dates. Each part is placed
 * from the bottom of the one before it, so moving one shifts all those below, and their sum must
 * stay within kHeight.
 */
#include "app/presentation/components/sold_ticket_block.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/tile_painting.h"
#include "app/utils/event_dates.h"
#include "app/utils/qr_code.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    // Only the exact code "fr" gives French; a longer form such as "fr_FR" gives English, like any
    // other value.
    TextLanguage textLanguage() const { return language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }
};

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

} // namespace

QString SoldTicketBlock::eventDateText(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    const LanguageTexts texts{language};
    // The label needs the enum, while eventDatesText takes the language code itself; both come
    // from the same argument, so label and dates agree.
    return Texts::eventDate(texts.textLanguage())
           + QStringLiteral(": ") + eventDatesText(ticket.eventDateStart, ticket.eventDateEnd, language);
}

void SoldTicketBlock::paint(QPainter& painter, const QRect& rect, const TicketOrderDetailItemModel& ticket,
                            const QPalette& palette, const QFont& font)
{
    // The painter is the view's own, so pen, font and render hint are put back by restore() before
    // the next row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::WindowText);
    const QFont title = TilePainting::font(font, 20, QFont::Bold);
    painter.setFont(title);
    painter.setPen(text);
    QRect line(rect.left(), rect.top() + 6, rect.width(), 28);
    painter.drawText(line, Qt::AlignCenter, QFontMetrics(title).elidedText(ticket.eventName, Qt::ElideRight, rect.width()));

    const QRectF box(rect.center().x() - 105, line.bottom() + 8, 210, 210);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 15, 15);
    painter.fillPath(rounded, QColor(255, 255, 255, 230));
    painter.setPen(QPen(kBrand, 1.5));
    painter.drawPath(rounded);
    if (const std::optional<QrCode> code = QrCode::encode(ticket.reference))
        // Inside the rounded frame: the square quiet zone keeps clear of its corners.
        code->paint(painter, box.adjusted(6, 6, -6, -6), QrStyle{.dotColor = Qt::black, .eyeColor = Qt::black, .padding = 6});

    const QFont name = TilePainting::font(font, 17, QFont::DemiBold);
    painter.setFont(name);
    painter.setPen(text);
    // With rect.top() at 0 the title covers 6 to 33, the box runs from 41 to 251, this line starts
    // at 259 and the dates at 285, ending at 308 of the 340 available.
    line = QRect(rect.left(), int(box.bottom()) + 8, rect.width(), 24);
    painter.drawText(line, Qt::AlignCenter, ticket.name);
    painter.setFont(TilePainting::font(font, 14));
    line.translate(0, 26);
    painter.drawText(line, Qt::AlignCenter, eventDateText(ticket, AppLocalizations::of().languageCode()));
    painter.restore();
}

SoldTicketListModel::SoldTicketListModel(QObject* parent)
    : RecordListModel<TicketOrderDetailItemModel>([](const TicketOrderDetailItemModel& t) { return t.reference; }, parent)
{
}

void SoldTicketDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const TicketOrderDetailItemModel* ticket = SoldTicketListModel::recordAt(index))
        SoldTicketBlock::paint(*painter, option.rect, *ticket, option.palette, option.font);
}

QSize SoldTicketDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(TilePainting::rowWidth(option), SoldTicketBlock::kHeight);
}
