/*
 * Reads memory and load figures from /proc, the allocator and a helper program. One parser serves
 * the /proc files made of named lines, and its -1 for a missing file or name passes through to the
 * callers.
 */
#include "benchmarks/support/resident_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench {

namespace {

// The kB figure of the line starting with name in a /proc file; -1 when it is not there.
long procFigureKb(const QString& path, const QByteArray& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Reads everything at once because /proc files report a size of 0. For "VmRSS:   1234 kB" the
    // name is cut off, the blanks trimmed and the first word, 1234, converted.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').front().toLong();
    return -1;
}

} // namespace

long residentKb()
{
    return procFigureKb(QStringLiteral("/proc/self/status"), "VmRSS:");
}

long peakResidentKb()
{
    return procFigureKb(QStringLiteral("/proc/self/status"), "VmHWM:");
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs makes the kernel set VmHWM back to the current resident size.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

std::string residentBreakdown()
{
    const QString rollup = QStringLiteral("/proc/self/smaps_rollup");
    const long anonymousKb = procFigureKb(rollup, "Anonymous:");
    // Without the rollup file there is nothing to break down, so the text stays empty.
    if (anonymousKb < 0)
        return {};
    char text[200];
    // The files figure is what remains of Rss: 90000 kB with 60000 anonymous gives 30000. Threads
    // is a plain count, which the same parser reads since it ignores units.
    std::snprintf(text, sizeof text, "anonymous %ld kB, files %ld kB, threads %ld", anonymousKb,
                  procFigureKb(rollup, "Rss:") - anonymousKb, procFigureKb(QStringLiteral("/proc/self/status"), "Threads:"));
    std::string breakdown = text;
#if defined(__GLIBC__)
    // These figures are in bytes, hence the division; blocks mapped on their own are counted apart
    // from those in use.
    const struct mallinfo2 heap = mallinfo2();
    std::snprintf(text, sizeof text, "; allocator: %zu kB in use, %zu kB kept free, %zu kB in large blocks",
                  heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024);
    breakdown += text;
#endif
    return breakdown;
}

std::string loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return "unknown";
    // The line also holds process figures after the three averages, which are dropped.
    const QList<QByteArray> figures = load.readAll().split(' ');
    if (figures.size() < 3)
        return "unknown";
    return (figures[0] + ' ' + figures[1] + ' ' + figures[2]).toStdString();
}

long emptyWindowKb()
{
    QProcess empty;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MERCHANT_FIRST_FRAME_PROBE"), QStringLiteral("exit"));
    empty.setProcessEnvironment(environment);
    empty.start(QCoreApplication::applicationDirPath() + QStringLiteral("/empty_maximised_window"), {});
    // False both when the program fails to start and when it runs past 30 seconds.
    if (!empty.waitForFinished(30000))
        return -1;
    // The helper reports on standard error: "rss_kb=48000" gives 48000, and no such text gives -1.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("rss_kb=(\\d+)")).match(QString::fromLatin1(empty.readAllStandardError()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

} // namespace bench
