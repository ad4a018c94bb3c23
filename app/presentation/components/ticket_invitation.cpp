/*
 * Prepares what is sent along with a shared ticket: the map link, the text before it and the
 * picture files. The two text functions return at once, while saveSharePictures is a coroutine
 * that hands drawing and writing to the work pool and resumes when the worker finishes its
 * promise. A failed write travels back as a marker in the result and becomes an exception only in
 * the coroutine.
 */
#include "app/presentation/components/ticket_invitation.h"

#include "app/config/app_settings.h"
#include "app/config/app_texts.h"
#include "app/utils/temporary_files.h"
#include "app/utils/work_pool.h"

#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// A coordinate as the backend writes a real number: shortest form, and always with a decimal
// part ("0.0", "5.0", "6.13").
QString coordinateText(double value)
{
    QString text = QString::number(value, 'g', 15);
    // 5 becomes "5.0" while 6.13 stays as it is; exponent forms, infinities and NaN get no suffix,
    // which would spoil them.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString ticketMapLink(const TicketOrderDetailItemModel& ticket)
{
    QString base = AppSettings::current().mapServiceAddress;
    // The path added below starts with a slash, so those at the end of the base are dropped first.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/maps/search/?api=1&query=") + coordinateText(ticket.locationLat) + QLatin1Char(',')
           + coordinateText(ticket.locationLong);
}

QString ticketInvitationLead(const QString& language)
{
    const TextLanguage textLanguage = language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english;
    return Texts::hiUseThisQrCodeTo(textLanguage)
           + QLatin1Char('\n') + Texts::address(textLanguage) + QStringLiteral(" (") + Texts::location(textLanguage)
           + QStringLiteral("): ");
}

QCoro::Task<QStringList> saveSharePictures(std::function<std::vector<QImage>()> draw)
{
    const QString folder = shareTemporaryDirectory();
    // QPromise can be moved but not copied; the shared pointer keeps the task copyable and the
    // promise alive until the worker is done.
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> future = promise->future();
    promise->start();
    // draw runs off the GUI thread, so it must not touch widgets, and what it captures must
    // outlive the task.
    workPool().start([promise, draw = std::move(draw), folder] {
        QStringList files;
        for (const QImage& picture : draw()) {
            const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png"));
            if (!picture.save(path, "PNG")) {
                // The marker replaces the whole list, so a partial set is never returned. An empty
                // list is different: it means that draw gave no pictures, and is a normal result.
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
        throw std::runtime_error("a ticket picture could not be written to the share folder");
    co_return files;
}
