#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

// What one write to a serial port came to.
struct SerialWriteResult {
    bool opened = false;     // the port could be opened
    bool configured = false; // and set to the line settings
    bool ok = false;         // and every byte was written within the time limit
    int code = 0;            // 0 when ok, else the serial port error (QSerialPort::SerialPortError)
    qint64 written = 0;      // bytes the port took
};

// Opens a serial port for one write (8 data bits, no parity, one stop bit), writes the whole
// stream and closes the port again. The write runs in the background of the event loop; it
// counts as done only when the port has taken every byte, and gives up at the time limit.
class SerialPortWriter {
public:
    static QCoro::Task<SerialWriteResult> write(QString port, QByteArray bytes, qint32 baudRate,
                                                std::chrono::milliseconds timeLimit);
};
