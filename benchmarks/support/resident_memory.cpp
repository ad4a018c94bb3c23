#include "benchmarks/support/resident_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace bench {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

long emptyWindowKb()
{
    QProcess empty;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MERCHANT_FIRST_FRAME_PROBE"), QStringLiteral("exit"));
    empty.setProcessEnvironment(environment);
    empty.start(QCoreApplication::applicationDirPath() + QStringLiteral("/empty_maximised_window"), {});
    if (!empty.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("rss_kb=(\\d+)")).match(QString::fromLatin1(empty.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

} // namespace bench
