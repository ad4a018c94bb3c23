/*
 * Runs socat to join two pseudo-terminals and reads the far one on a thread of its own. The thread
 * appends to m_received under m_lock, and takeEverythingSent cuts that buffer at an end marker it
 * sends down the same line. DisplayWire puts both together, with the pair declared before the
 * reader so that the reader stops first.
 */
#include "support/socat_pty_pair.h"

#include "support/wait_until.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace {

const QByteArray kEndMarker("\n<<end-of-transmission-7f3a>>\n");
constexpr int kStartWaitMs = 30000;
constexpr int kReadWaitMs = 30000;

} // namespace

// On failure the device names stay empty, so isReady is false and error tells the reason; nothing
// is thrown.
SocatPtyPair::SocatPtyPair()
{
    m_socat.setProgram(QStringLiteral("socat"));
    // The doubled -d raises socat's log level to notices, which carry the device names read below.
    m_socat.setArguments({QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                          QStringLiteral("pty,raw,echo=0")});
    m_socat.setProcessChannelMode(QProcess::MergedChannels); // socat reports on stderr
    m_socat.start();
    if (!m_socat.waitForStarted(kStartWaitMs)) {
        m_error = QStringLiteral("socat could not be started: ") + m_socat.errorString();
        return;
    }
    // socat names the two devices, then reports that it is transferring data.
    QByteArray log;
    // The log is gathered over several reads, since a line may arrive in pieces.
    while (!log.contains("starting data transfer loop")) {
        if (!m_socat.waitForReadyRead(kStartWaitMs)) {
            m_error = QStringLiteral("socat did not get ready: ") + QString::fromUtf8(log);
            return;
        }
        log += m_socat.readAll();
    }
    static const QRegularExpression kPty(QStringLiteral("PTY is (\\S+)"));
    QStringList devices;
    for (auto match = kPty.globalMatch(QString::fromUtf8(log)); match.hasNext();)
        devices << match.next().captured(1);
    if (devices.size() != 2) {
        m_error = QStringLiteral("socat did not name two devices: ") + QString::fromUtf8(log);
        return;
    }
    m_sendEnd = devices[0];
    m_receiveEnd = devices[1];
}

SocatPtyPair::~SocatPtyPair()
{
    // Asks socat to end and kills it if it does not in time.
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(kStartWaitMs))
            m_socat.kill();
    }
}

PtyReader::PtyReader(const SocatPtyPair& pair) : m_pair(pair)
{
    // O_NOCTTY keeps the terminal from becoming the process's controlling one. If the pair failed,
    // its name is empty, the open fails and no thread is started.
    m_fd = ::open(pair.receiveEnd().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (m_fd >= 0)
        m_reading = std::thread([this] { readAlong(); });
}

PtyReader::~PtyReader()
{
    // The thread must have ended before the descriptor is closed, as it polls it until then.
    m_stop = true;
    if (m_reading.joinable())
        m_reading.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PtyReader::isOpen() const
{
    return m_fd >= 0;
}

void PtyReader::readAlong()
{
    while (!m_stop) {
        pollfd wait{m_fd, POLLIN, 0};
        // The 50 ms limit lets the loop look at m_stop regularly when nothing arrives.
        if (::poll(&wait, 1, 50) <= 0)
            continue;
        char chunk[4096];
        const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
        if (count <= 0)
            continue;
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_received.append(chunk, count);
        }
        m_arrived.notify_all();
    }
}

QByteArray PtyReader::takeEverythingSent()
{
    // The marker is written after the bytes already sent and arrives behind them, so its arrival
    // shows that they are in.
    const int sender = ::open(m_pair.sendEnd().toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
    if (sender < 0)
        return QByteArray("<send end could not be opened>");
    const bool marked = ::write(sender, kEndMarker.constData(), size_t(kEndMarker.size())) == kEndMarker.size();
    ::close(sender);
    if (!marked)
        return QByteArray("<end marker could not be written>");

    std::unique_lock<std::mutex> hold(m_lock);
    // The wait gives up the lock meanwhile, so the thread can append.
    if (!m_arrived.wait_for(hold, std::chrono::milliseconds(kReadWaitMs), [this] { return m_received.contains(kEndMarker); }))
        return std::exchange(m_received, QByteArray()) + "<no end marker>";
    // From "AB", marker, "C" this returns "AB" and leaves "C" for the next call.
    const qsizetype end = m_received.indexOf(kEndMarker);
    const QByteArray sent = m_received.left(end);
    m_received.remove(0, end + kEndMarker.size());
    return sent;
}

QByteArray DisplayWire::until(const char* text)
{
    QByteArray got;
    // Each round adds what was taken, so a text split over two rounds is still found. Without a
    // text the condition stays false until the time is up.
    waitUntil(
        [&] {
            got += m_reader.takeEverythingSent();
            return text && got.contains(text);
        },
        text ? 5000 : 400);
    return got;
}
