#include "support/socat_pty_pair.h"

#include "support/wait_until.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QByteArray kEndMarker("\n<<end-of-transmission-7f3a>>\n");
constexpr int kStartWaitMs = 30000;
constexpr int kReadWaitMs = 30000;

} // namespace

SocatPtyPair::SocatPtyPair()
{
    m_socat.setProgram(QStringLiteral("socat"));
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
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        if (!m_socat.waitForFinished(kStartWaitMs))
            m_socat.kill();
    }
}

PtyReader::PtyReader(const SocatPtyPair& pair) : m_pair(pair)
{
    m_fd = ::open(pair.receiveEnd().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
}

PtyReader::~PtyReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PtyReader::isOpen() const
{
    return m_fd >= 0;
}

QByteArray PtyReader::takeEverythingSent()
{
    const int sender = ::open(m_pair.sendEnd().toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
    if (sender < 0)
        return QByteArray("<send end could not be opened>");
    const bool marked = ::write(sender, kEndMarker.constData(), size_t(kEndMarker.size())) == kEndMarker.size();
    ::close(sender);
    if (!marked)
        return QByteArray("<end marker could not be written>");

    QByteArray received;
    while (!received.contains(kEndMarker)) {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, kReadWaitMs) <= 0)
            return received + "<no end marker>";
        char chunk[4096];
        const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
        if (count > 0)
            received.append(chunk, count);
    }
    return received.left(received.indexOf(kEndMarker));
}

QByteArray DisplayWire::until(const char* text)
{
    QByteArray got;
    waitUntil(
        [&] {
            got += m_reader.takeEverythingSent();
            return text && got.contains(text);
        },
        text ? 5000 : 400);
    return got;
}
