/*
 * Draws each sold ticket as a picture and passes the saved pictures to the share sheet. The
 * drawing is wrapped in a closure that saveSharePictures runs, and sharing starts only once the
 * saving has given back the file names. Every card has the same fixed size, with its text placed
 * downwards from the QR box.
 */
#include "app/presentation/screens/ticketing/ticket_share.h"

#include "app/presentation/components/share_notice.h"
#include "app/presentation/components/sold_ticket_block.h"
#include "app/utils/qr_code.h"
#include "platform/share_sheet.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
constexpr int kWidth = 320;
constexpr int kHeight = 470;

QFont sized(qreal points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

QImage ticketShareCard(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    QImage card(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(card.rect()), 10, 10);
    painter.fillPath(rounded, Qt::white);
    // Centred with (320 - 264) / 2 = 28 px on each side; it ends at y = 276, which sets the name
    // line at 291 to 317 and the date line at 319 to 345.
    const QRectF box((kWidth - 264) / 2.0, 12, 264, 264);
    // If the reference cannot be encoded the box stays white, and the text below keeps its place.
    if (const std::optional<QrCode> code = QrCode::encode(ticket.reference))
        code->paint(painter, box.adjusted(7, 7, -7, -7), QrStyle{.dotColor = Qt::black, .eyeColor = kBrand});
    painter.setPen(Qt::black);
    painter.setFont(sized(15.5, QFont::DemiBold));
    QRectF line(10, box.bottom() + 15, kWidth - 20, 26);
    painter.drawText(line, Qt::AlignCenter, ticket.name);
    painter.setFont(sized(11, QFont::Normal));
    line.translate(0, 28);
    painter.drawText(line, Qt::AlignCenter, SoldTicketBlock::eventDateText(ticket, language));
    const QString invitation = ticketInvitationLead(language);
    const QRectF text(14, line.bottom() + 8, kWidth - 28, kHeight - line.bottom() - 16);
    QRectF used;
    // Qt stores the area the wrapped invitation really took in used, so the link starts 2 px under
    // its last line, however many lines there are.
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, invitation, &used);
    painter.setPen(QColor(0x19, 0x76, 0xD2));
    painter.drawText(QRectF(text.left(), used.bottom() + 2, text.width(), text.bottom() - used.bottom()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, ticketMapLink(ticket));
    painter.end();
    return card;
}

QCoro::Task<QStringList> shareSoldTickets(std::vector<TicketOrderDetailItemModel> tickets, QString language, QPointer<QWidget> context)
{
    // The closure owns its tickets and language, so drawing on the worker thread depends on no
    // widget.
    std::function<std::vector<QImage>()> draw = [tickets = std::move(tickets), language] {
        std::vector<QImage> cards;
        for (const TicketOrderDetailItemModel& ticket : tickets)
            cards.push_back(ticketShareCard(ticket, language));
        return cards;
    };
    const QStringList files = co_await saveSharePictures(std::move(draw));
    shareAndTell(context, {files, QStringLiteral("image/png"), QStringLiteral("Tickets Tessaly"), {}});
    co_return files;
}
