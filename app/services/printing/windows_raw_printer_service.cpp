// The ESC/POS transports of WindowsRawPrinterService: the spooler's raw job and the serial port.
#include "app/services/printing/windows_raw_printer_service.h"

#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/serial_port_writer.h"
#include "platform/raw_spooler.h"
#include "app/utils/pool_job.h"
#include "platform/serial_port_registry.h"

#include <QDebug>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPrinterBaudRate = 9600;
constexpr int kBaseWriteLimitMs = 5000;
const QString kJobName = QStringLiteral("ESC_POS Receipt");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// GS V m: the cut functions without a feed argument (m = 0, 1, '0', '1') and those followed
// by a feed amount (m = 'A', 'B', 'a', 'b', 'g', 'h').
bool isPlainCut(uchar m)
{
    return m == 0x00 || m == 0x01 || m == 0x30 || m == 0x31;
}

bool isCutWithFeed(uchar m)
{
    return m == 0x41 || m == 0x42 || m == 0x61 || m == 0x62 || m == 0x67 || m == 0x68;
}

// Removes one trailing feed or cut command from the end of `bytes`; false when there is none.
bool stripOneEnding(QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    auto at = [&](qsizetype i) { return uchar(bytes[i]); };
    qsizetype remove = 0;
    if (n >= 4 && at(n - 4) == 0x1D && at(n - 3) == 0x56 && isCutWithFeed(at(n - 2)))
        remove = 4; // GS V m k: cut after feeding k
    else if (n >= 3 && at(n - 3) == 0x1D && at(n - 2) == 0x56 && isPlainCut(at(n - 1)))
        remove = 3; // GS V m
    else if (n >= 3 && at(n - 3) == 0x1B && at(n - 2) == 0x64)
        remove = 3; // ESC d k: print and feed k lines
    else if (n >= 2 && at(n - 2) == 0x1B && (at(n - 1) == 0x69 || at(n - 1) == 0x6D))
        remove = 2; // ESC i, ESC m: cuts
    else if (n >= 1 && at(n - 1) == 0x0A)
        remove = 1;
    bytes.chop(remove);
    return remove > 0;
}

} // namespace

WindowsRawPrinterService::WindowsRawPrinterService()
    : WindowsRawPrinterService(platform::createRawSpooler(), platform::createSerialPortRegistry())
{
}

WindowsRawPrinterService::WindowsRawPrinterService(std::shared_ptr<platform::RawSpooler> spooler,
                                                   std::shared_ptr<platform::SerialPortRegistry> serialPorts)
    : m_spooler(std::move(spooler)), m_serialPorts(std::move(serialPorts))
{
}

QCoro::Task<PrinterSendResult> WindowsRawPrinterService::printEscPos(QByteArray bytes,
                                                                     std::optional<QString> printerName) const
{
    const std::shared_ptr<platform::RawSpooler> spooler = m_spooler; // outlives this service
    qInfo().noquote() << (rawPrinterLogTag() + QStringLiteral(" start job bytes=%1")).arg(bytes.size());
    QString name;
    if (printerName) {
        name = *printerName;
    } else {
        name = (co_await getPreferredPrinter()).value_or(QString());
        qInfo().noquote() << rawPrinterLogTag() + " Loaded from storage: preferred=\"" + name + "\"";
    }
    qInfo().noquote() << rawPrinterLogTag() + " Will use printer=\"" + name + "\" (default=\"" + spooler->defaultPrinterName()
                             + "\")";
    if (name.isEmpty())
        co_return PrinterSendResult{false, kInvalidPrinterNameCode};

    const platform::RawSpooler::JobResult job = spooler->printRaw(name, kJobName, bytes);
    qInfo().noquote() << rawPrinterLogTag() + " End job ok=" + boolText(job.ok) + QStringLiteral(" err=%1").arg(job.code);
    co_return PrinterSendResult{job.ok, job.code};
}

QCoro::Task<PrinterSendResult> WindowsRawPrinterService::printEscPosToComPort(QByteArray bytes, QString port) const
{
    const bool autoCut = co_await getBtAutoCutEnabled();
    const int feedLines = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(1);
    const QByteArray ticket = normalizeBluetoothTicketEnding(bytes, autoCut, feedLines);

    const SerialWriteResult write = co_await SerialPortWriter::write(
        port, ticket, kPrinterBaudRate, std::chrono::milliseconds(serialWriteLimitMs(ticket.size(), kPrinterBaudRate)));
    if (!write.opened) {
        qWarning().noquote() << QStringLiteral("[WIN-BT] CreateFile failed for %1, err=%2").arg(port).arg(write.code);
        co_return PrinterSendResult{false, write.code};
    }
    qInfo().noquote() << QStringLiteral("[WIN-BT] WriteFile to %1 ok=%2 written=%3 of %4 err=%5")
                             .arg(port, boolText(write.ok))
                             .arg(write.written)
                             .arg(ticket.size())
                             .arg(write.code);
    co_return PrinterSendResult{write.ok, write.code};
}

QCoro::Task<QStringList> WindowsRawPrinterService::listPrinters() const
{
    // The system's list takes its time (the spooler's library is loaded at its first use, its
    // server asked): off the UI thread. The job is named: g++ 12 destroys a capturing lambda made
    // inside a co_await expression twice.
    const auto list = [spooler = m_spooler] { return spooler->listPrinters(); };
    const QFuture<QStringList> listed = inBackground(list);
    co_return co_await listed;
}

QByteArray WindowsRawPrinterService::normalizeBluetoothTicketEnding(const QByteArray& bytes, bool autoCut, int feedLines)
{
    QByteArray ticket = bytes;
    while (stripOneEnding(ticket)) {
    }
    const int feeds = std::clamp(feedLines, 0, BluetoothPrinterService::kMaxBottomFeedLines);
    if (autoCut) {
        ticket += QByteArray(feeds, '\x0A');
        ticket += QByteArray("\x1D\x56\x01", 3);
    } else {
        ticket += QByteArray(std::max(feeds, 1), '\x0A');
    }
    return ticket;
}

int WindowsRawPrinterService::serialWriteLimitMs(qsizetype length, int baudRate)
{
    // 10 bits on the line per byte (start, 8 data, stop).
    const double lineMs = std::ceil(double(length) * 10 * 1000 / std::max(baudRate, 1));
    return kBaseWriteLimitMs + int(2 * lineMs);
}
