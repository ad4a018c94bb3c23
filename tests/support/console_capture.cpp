/*
 * Swaps descriptor 1 for a temporary file and back, flushing stdout around each switch so that
 * buffered text lands on the side it was written for.
 */
#include "support/console_capture.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

ConsoleCapture::ConsoleCapture()
{
    char name[] = "/tmp/merchant-console-XXXXXX";
    m_file = mkstemp(name);
    if (m_file < 0)
        throw std::runtime_error("cannot create a console capture file");
    // The file lives on through its descriptor alone, so nothing stays in /tmp even after a crash.
    unlink(name);
    std::fflush(stdout);
    m_savedStdout = dup(STDOUT_FILENO);
    dup2(m_file, STDOUT_FILENO);
}

ConsoleCapture::~ConsoleCapture()
{
    std::fflush(stdout);
    // Must come before the fwrite below, which would otherwise go into the capture file again.
    dup2(m_savedStdout, STDOUT_FILENO);
    close(m_savedStdout);
    const QByteArray captured = text().toUtf8();
    std::fwrite(captured.constData(), 1, size_t(captured.size()), stdout);
    std::fflush(stdout);
    close(m_file);
}

QString ConsoleCapture::text() const
{
    std::fflush(stdout);
    QByteArray out;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // pread leaves the file position alone; descriptor 1 shares it, so moving it would
        // misplace the next output.
        const ssize_t n = pread(m_file, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        out.append(buffer, n);
        offset += n;
    }
    return QString::fromUtf8(out);
}
