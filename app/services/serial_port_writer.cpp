/*
 * Sends one byte stream to a serial port from a coroutine and reports how far it got.
 * SerialPortWriter::write() opens and configures a port of its own, queues the bytes and waits on
 * a WriteProgress, which merges the port's signals and a timer into a single finished(). An early
 * return keeps the flags of the steps already done, and the port closes when its local owner goes.
 */
#include "app/services/serial_port_writer.h"

#include "platform/serial_port_registry.h"

#include <QSerialPort>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace {

// Follows one queued write until the port has taken `total` bytes, reports an error, or the
// time limit ends; then emits finished() once.
class WriteProgress : public QObject {
    Q_OBJECT
public:
    WriteProgress(QSerialPort* port, qint64 total, std::chrono::milliseconds timeLimit) : m_total(total)
    {
        connect(port, &QSerialPort::bytesWritten, this, [this](qint64 count) {
            // The counts add up over several signals: 1000 bytes may be reported as 600 and then
            // 400.
            m_written += count;
            if (m_written >= m_total)
                finish();
        });
        connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            if (error != QSerialPort::NoError)
                finish();
        });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            // Set before finish(), whose signal wakes the coroutine that reads it.
            m_timedOut = true;
            finish();
        });
        m_deadline.start(timeLimit);
    }

    bool isFinished() const { return m_finished; }
    bool timedOut() const { return m_timedOut; }
    qint64 written() const { return m_written; }

signals:
    void finished();

private:
    void finish()
    {
        // The last bytes, an error and the deadline can each end the wait; only the first of them
        // emits.
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        emit finished();
    }

    qint64 m_total;
    qint64 m_written = 0;
    bool m_finished = false;
    bool m_timedOut = false;
    QTimer m_deadline;
};

// The port's own error, or `fallback` when the port reports none.
int failureCode(const QSerialPort& serial, QSerialPort::SerialPortError fallback)
{
    // The fallbacks passed in are real errors, so a failed result never carries 0, the value of
    // NoError.
    return int(serial.error() != QSerialPort::NoError ? serial.error() : fallback);
}

} // namespace

QCoro::Task<SerialWriteResult> SerialPortWriter::write(QString port, QByteArray bytes, qint32 baudRate,
                                                       std::chrono::milliseconds timeLimit)
{
    SerialWriteResult result;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(platform::serialPortSystemName(port));
    if (!serial->open(QIODevice::WriteOnly)) {
        result.code = failureCode(*serial, QSerialPort::OpenError);
        co_return result;
    }
    result.opened = true;
    if (!serial->setBaudRate(baudRate) || !serial->setDataBits(QSerialPort::Data8)
        || !serial->setParity(QSerialPort::NoParity) || !serial->setStopBits(QSerialPort::OneStop)) {
        result.code = failureCode(*serial, QSerialPort::UnsupportedOperationError);
        co_return result;
    }
    result.configured = true;

    if (!bytes.isEmpty()) {
        // Made before write(), so that no signal of the port is missed. The time limit starts here
        // and does not cover opening the port.
        WriteProgress progress(serial.get(), bytes.size(), timeLimit);
        if (serial->write(bytes) != bytes.size()) {
            result.code = failureCode(*serial, QSerialPort::WriteError);
            co_return result;
        }
        // When the end came during write(), finished() has already been emitted, and waiting for
        // it now would never return.
        if (!progress.isFinished())
            co_await qCoro(&progress, &WriteProgress::finished);
        result.written = progress.written();
        // The deadline is a failure only while bytes are missing.
        if (progress.timedOut() && result.written < bytes.size()) {
            result.code = int(QSerialPort::TimeoutError);
            co_return result;
        }
    }
    // An empty stream arrives here with 0 of 0 bytes written and succeeds if the port reports no
    // error.
    if (serial->error() != QSerialPort::NoError || result.written < bytes.size()) {
        result.code = failureCode(*serial, QSerialPort::WriteError);
        co_return result;
    }
    result.ok = true;
    co_return result;
}

#include "serial_port_writer.moc"
