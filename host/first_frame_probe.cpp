#include "host/first_frame_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

long long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// With MERCHANT_FIRST_FRAME_MAP=<file>, the process's memory map as it is at the first frame
// (Linux's /proc/self/smaps: each mapping with its resident size), to see what the start made
// resident.
void copyMemoryMap()
{
    const QString target = qEnvironmentVariable("MERCHANT_FIRST_FRAME_MAP");
    if (target.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(target);
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(map.readAll());
}

// Watches the window for its first expose: widgets are drawn and flushed while the expose is
// handled, so the next turn of the event loop comes after the first frame.
class FirstFrameWatcher final : public QObject {
public:
    FirstFrameWatcher(QWidget* window, bool exitAfter) : QObject(window), m_window(window), m_exitAfter(exitAfter)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle()) {
            m_window->windowHandle()->installEventFilter(this);
        } else if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose
                   && m_window->windowHandle()->isExposed() && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "first-frame epoch_ns=%lld rss_kb=%lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                     residentKilobytes());
        std::fflush(stderr);
        copyMemoryMap();
        if (m_exitAfter)
            QCoreApplication::exit(0);
    }

    QPointer<QWidget> m_window;
    bool m_exitAfter;
    bool m_reported = false;
};

} // namespace

void installFirstFrameProbe(QWidget* window)
{
    const QByteArray mode = qgetenv("MERCHANT_FIRST_FRAME_PROBE");
    if (mode.isEmpty() || !window)
        return;
    new FirstFrameWatcher(window, mode == "exit");
}
