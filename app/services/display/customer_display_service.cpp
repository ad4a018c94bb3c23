/*
 * Composes two-line frames for the customer display and writes them to its serial port one at a
 * time. Each show method picks the two texts, frame and pad turn them into bytes, send waits for
 * its turn, and write reads the port and baud rate from local storage before passing the bytes to
 * SerialPortWriter. Since the settings are read for each frame, a change applies from the next one
 * written without a restart. The turn is a plain flag and a queue with no lock, so frames must be
 * asked for on one thread, and that thread needs a running event loop.
 */
#include "app/services/display/customer_display_service.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/services/serial_port_order.h"
#include "app/services/serial_port_writer.h"
#include "app/utils/num_format.h"
#include "app/utils/globals.h"
#include "platform/serial_port_registry.h"
#include "app/data/signed_in_session.h"

#include <QDebug>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

#include <limits>

namespace {

constexpr char kClear = 0x0C;
constexpr char kEndOfLine = 0x0D;
// Write time limit: 1 s plus 10 ms per byte (43 bytes: 1.43 s).
constexpr int kWriteLimitBaseMs = 1000;
constexpr int kWriteLimitPerByteMs = 10;

// The display speaks French in both languages.
QString welcomeText()
{
    return Texts::bienvenue();
}

} // namespace

CustomerDisplayService& CustomerDisplayService::instance()
{
    static CustomerDisplayService service;
    return service;
}

// The fixed text stands in when nobody is signed in or the record has no beneficiary name; a name
// that is present but empty is returned as it is.
QString CustomerDisplayService::merchantName()
{
    if (signedInRecord() && signedInRecord()->beneficiaryName)
        return *signedInRecord()->beneficiaryName;
    return QStringLiteral("BRIVO DEZIDU");
}

QCoro::Task<bool> CustomerDisplayService::showWelcome()
{
    co_return co_await send(frame(merchantName().left(kLineWidth), welcomeText()));
}

QCoro::Task<bool> CustomerDisplayService::showWelcomeWithCustomer(QString customerName)
{
    co_return co_await send(frame(Texts::bonjour().arg(customerName).left(kLineWidth),
                                  welcomeText()));
}

QCoro::Task<bool> CustomerDisplayService::showAddedItemDetails(QString productName, int quantity, double unitPrice)
{
    const auto details = [&](bool grouped) {
        const auto amount = [grouped](double value) {
            QString text = NumFormat::printable(value);
            return grouped ? text : text.remove(QLatin1Char(' '));
        };
        return QStringLiteral("P:") + amount(unitPrice) + QStringLiteral(" Q:") + QString::number(quantity) + QStringLiteral(" T:")
               + amount(unitPrice * quantity);
    };
    // Amounts are grouped when the line holds them so, else written without their blanks
    // rather than cut.
    QString line = details(true);
    // With blanks between thousands, 2 at 1500 gives "P:1 500 Q:2 T:3 000", 19 characters, and
    // stays grouped. 2 at 15000 gives "P:15 000 Q:2 T:30 000", 21 characters, and becomes "P:15000
    // Q:2 T:30000", 19. A line still too long after that is cut at its end by pad.
    if (line.size() > kLineWidth)
        line = details(false);
    co_return co_await send(frame(productName.left(kLineWidth), line));
}

QCoro::Task<bool> CustomerDisplayService::showCartTotal(double total)
{
    co_return co_await send(frame(Texts::total3(), NumFormat::printable(total) + QStringLiteral(" FCFA")));
}

QCoro::Task<bool> CustomerDisplayService::showThankYou()
{
    co_return co_await send(frame(Texts::merci(), merchantName()));
}

// The text is framed and padded like the others, so the test takes the same path as a real
// message.
QCoro::Task<bool> CustomerDisplayService::sendRawText()
{
    co_return co_await send(frame(Texts::testAfficheur(), QStringLiteral("Brivo Dezidu")));
}

QCoro::Task<bool> CustomerDisplayService::clear()
{
    // A single byte without the two lines, but sent through the same queue, so it cannot cut into
    // a frame being written.
    co_return co_await send(QByteArray(1, kClear));
}

QCoro::Task<std::optional<QString>> CustomerDisplayService::getPort() const
{
    co_return preference_values::nonEmptyText(co_await LocalStorage(StorageKeys::customerDisplayPort).getData());
}

QCoro::Task<> CustomerDisplayService::setPort(QString port) const
{
    co_await LocalStorage(StorageKeys::customerDisplayPort).setData(port);
}

QCoro::Task<int> CustomerDisplayService::getBaudRate() const
{
    const auto baud = preference_values::wholeNumber(co_await LocalStorage(StorageKeys::customerDisplayBaud).getData());
    // The range is checked before the cast, so a stored number too large for an int gives the
    // default rate instead of a truncated one.
    co_return baud && *baud >= std::numeric_limits<int>::min() && *baud <= std::numeric_limits<int>::max()
        ? int(*baud)
        : kDefaultBaudRate;
}

QCoro::Task<> CustomerDisplayService::clearConfig() const
{
    // The port goes first: a frame that looks it up after that ends with false, even while the
    // other keys are still being removed.
    for (const char* key : {StorageKeys::customerDisplayPort, StorageKeys::customerDisplayBaud,
                            StorageKeys::customerDisplayUsbDevice, StorageKeys::customerDisplayUsbName,
                            StorageKeys::customerDisplayLandiPort, StorageKeys::customerDisplayDeviceNode,
                            StorageKeys::customerDisplayUsbDirect})
        co_await LocalStorage(key).removeData();
}

void CustomerDisplayService::setSerialPorts(std::shared_ptr<platform::SerialPortRegistry> registry)
{
    m_serialPorts = std::move(registry);
}

QStringList CustomerDisplayService::listComPorts() const
{
    QStringList candidates;
    // A registry that lists no device gives an empty list; the library's search is used only when
    // there is no registry at all.
    if (m_serialPorts) {
        for (const auto& device : m_serialPorts->devices())
            if (!device.port.isEmpty())
                candidates << device.port;
    } else {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            candidates << info.portName();
    }
    QStringList ports;
    for (const QString& port : std::as_const(candidates)) {
        QSerialPort probe;
        // The port is opened under its system name, but the list keeps the name it was found by.
        probe.setPortName(platform::serialPortSystemName(port));
        if (probe.open(QIODevice::ReadWrite)) {
            probe.close();
            ports << port;
        }
    }
    sortByPortNumber(ports, [](const QString& port) { return port; });
    return ports;
}

QString CustomerDisplayService::stripAccents(const QString& text)
{
    // The two strings are matched by position and must keep the same length: a letter added to one
    // needs its plain form at the same place in the other. Each replacement is one character for
    // one, so the text keeps its length.
    static const QString kAccented = QStringLiteral("àâäéèêëïîôùûüçÀÂÄÉÈÊËÏÎÔÙÛÜÇ");
    static const QString kPlain = QStringLiteral("aaaeeeeiiouuucAAAEEEEIIOUUUC");
    QString out = text;
    for (qsizetype i = 0; i < kAccented.size(); ++i)
        out.replace(kAccented[i], kPlain[i]);
    return out;
}

QString CustomerDisplayService::pad(const QString& text)
{
    const QString plain = stripAccents(text);
    if (plain.size() > kLineWidth)
        return plain.left(kLineWidth);
    // "MERCI" has 5 characters, leaving 15: 7 blanks go to the left and leftJustified adds the
    // other 8 to the right. The result has exactly 20 characters whatever the input, an empty text
    // giving 20 blanks.
    const qsizetype left = (kLineWidth - plain.size()) / 2;
    return (QString(left, QLatin1Char(' ')) + plain).leftJustified(kLineWidth, QLatin1Char(' '));
}

QByteArray CustomerDisplayService::frame(const QString& line1, const QString& line2)
{
    QByteArray bytes(1, kClear);
    for (const QString& line : {pad(line1), pad(line2)}) {
        // Each character becomes one byte, so a frame has a fixed size: 1 + 2 * (20 + 1) = 43
        // bytes.
        for (const QChar ch : line)
            bytes += char(ch.unicode() & 0xFF);
        bytes += kEndOfLine;
    }
    return bytes;
}

// Waits until no other frame is being written, then holds the turn.
struct CustomerDisplayService::FrameTurn {
    const CustomerDisplayService& service;
    bool await_ready() const noexcept
    {
        // A false answer suspends the caller and queues it. The flag is taken here without any
        // suspension between test and set, so two frames cannot both find it free.
        if (service.m_writing)
            return false;
        service.m_writing = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) const { service.m_waiting.push_back(waiter); }
    void await_resume() const noexcept {}
};

// Hands the turn to the next waiting frame (from the event loop, not inside this frame's end).
struct CustomerDisplayService::TurnRelease {
    const CustomerDisplayService& service;
    ~TurnRelease()
    {
        // The flag is cleared only when nobody waits. Otherwise it stays true while the turn
        // passes on, so a frame asked for before the next one resumes joins the queue instead of
        // overtaking it.
        if (service.m_waiting.empty()) {
            service.m_writing = false;
            return;
        }
        const std::coroutine_handle<> next = service.m_waiting.front();
        service.m_waiting.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }
};

QCoro::Task<bool> CustomerDisplayService::send(QByteArray frame) const
{
    co_await FrameTurn{*this};
    // Declared after the turn is obtained, so that only a frame holding the turn gives it up. Its
    // destructor runs when the write has ended, also when it ended with an exception; without it,
    // the later frames would wait forever.
    const TurnRelease release{*this};
    const bool written = co_await write(std::move(frame));
    co_return written;
}

QCoro::Task<bool> CustomerDisplayService::write(QByteArray frame) const
{
    // Read once the turn has come, so a frame that waited uses the port stored by then, not the
    // one stored when it was asked for.
    const auto port = co_await getPort();
    if (!port)
        co_return false;
    const int baudRate = co_await getBaudRate();
    const auto limit = std::chrono::milliseconds(kWriteLimitBaseMs + kWriteLimitPerByteMs * frame.size());
    const SerialWriteResult result = co_await SerialPortWriter::write(*port, frame, baudRate, limit);
    if (!result.opened) {
        // A port that opened but could not be configured is not logged here; the caller still gets
        // the result's ok.
        qWarning().noquote() << QStringLiteral("[CustomerDisplay] Cannot open %1 (err=%2)").arg(*port).arg(result.code);
    } else if (result.configured && !result.ok) {
        qWarning().noquote() << QStringLiteral("[CustomerDisplay] Write failed on %1 (err=%2, written=%3 of %4)")
                                    .arg(*port)
                                    .arg(result.code)
                                    .arg(result.written)
                                    .arg(frame.size());
    }
    co_return result.ok;
}
