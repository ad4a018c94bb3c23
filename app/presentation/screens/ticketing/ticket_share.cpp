#include "app/presentation/screens/ticketing/ticket_share.h"

#include "app/config/app_settings.h"
#include "app/presentation/components/sold_ticket_block.h"
#include "app/utils/qr_code.h"
#include "app/utils/temporary_files.h"
#include "platform/share_sheet.h"

#include <QDir>
#include <QFuture>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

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

QString ticketMapLink(const TicketOrderDetailItemModel& ticket)
{
    QString base = AppSettings::current().mapServiceAddress;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/maps/search/?api=1&query=") + QString::number(ticket.locationLat, 'g', 15)
           + QLatin1Char(',') + QString::number(ticket.locationLong, 'g', 15);
}

QImage ticketShareCard(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    QImage card(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(card.rect()), 10, 10);
    painter.fillPath(rounded, Qt::white);
    const QRectF box((kWidth - 264) / 2.0, 12, 264, 264);
    if (const std::optional<QrCode> code = QrCode::encode(ticket.reference))
        code->paint(painter, box.adjusted(7, 7, -7, -7), QrStyle{.dotColor = Qt::black, .eyeColor = kBrand});
    painter.setPen(Qt::black);
    painter.setFont(sized(15.5, QFont::DemiBold));
    QRectF line(10, box.bottom() + 15, kWidth - 20, 26);
    painter.drawText(line, Qt::AlignCenter, ticket.name);
    painter.setFont(sized(11, QFont::Normal));
    line.translate(0, 28);
    painter.drawText(line, Qt::AlignCenter, SoldTicketBlock::eventDateText(ticket, language));
    const bool french = language == QStringLiteral("fr");
    const QString invitation =
        (french ? QStringLiteral("Salut, utilises ce code QR pour participer à l'événement.")
                : QStringLiteral("Hi, use this QR code to participate in the event."))
        + QLatin1Char('\n') + (french ? QStringLiteral("Adresse") : QStringLiteral("Address")) + QStringLiteral(" (")
        + (french ? QStringLiteral("Localisation") : QStringLiteral("Location")) + QStringLiteral("): ");
    const QRectF text(14, line.bottom() + 8, kWidth - 28, kHeight - line.bottom() - 16);
    QRectF used;
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, invitation, &used);
    painter.setPen(QColor(0x19, 0x76, 0xD2));
    painter.drawText(QRectF(text.left(), used.bottom() + 2, text.width(), text.bottom() - used.bottom()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, ticketMapLink(ticket));
    painter.end();
    return card;
}

QCoro::Task<QStringList> shareSoldTickets(std::vector<TicketOrderDetailItemModel> tickets, QString language)
{
    const QString folder = shareTemporaryDirectory();
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, tickets = std::move(tickets), language, folder] {
        QStringList files;
        for (const TicketOrderDetailItemModel& ticket : tickets) {
            const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png"));
            if (!ticketShareCard(ticket, language).save(path, "PNG")) {
                files = {QString()}; // tells the failure
                break;
            }
            files << path;
        }
        promise->addResult(files);
        promise->finish();
    });
    const QStringList files = co_await future;
    if (files.contains(QString()))
        throw std::runtime_error("a ticket card could not be written to the share folder");
    platform::ShareSheet::current().share({files, QStringLiteral("image/png"), QStringLiteral("Tickets Tessaly"), {}});
    co_return files;
}
