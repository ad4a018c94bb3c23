/*
 * Runs Xvfb as a child process for the lifetime of the object. The constructor blocks until the
 * display number arrives or startup fails; on failure the display stays empty and the error text
 * is set.
 */
#include "support/xvfb_server.h"

XvfbServer::XvfbServer(const QString& screen)
{
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return;
    }
    QByteArray number;
    // The number may arrive in pieces, and only the newline proves it complete: "9" then "9\n"
    // gives ":99".
    while (!number.contains('\n') && m_process.waitForReadyRead(20000))
        number += m_process.readAllStandardOutput();
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

XvfbServer::~XvfbServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A server that ignores the polite request for five seconds is killed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}
