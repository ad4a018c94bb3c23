#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

namespace platform {
class SerialPortRegistry;
}

// The customer pole display on a serial port: two lines of 20 characters. Every frame is one
// complete write (the port is opened, set up, written and closed again), so an unplugged
// display only makes single frames fail. Frames go out one at a time, in the order they were
// asked for: a frame asked while another is being written waits for it (the port cannot be
// opened twice, so it would be lost). Frames yield true only when the display's port took
// the whole frame; without a configured port they yield false at once and touch no device.
class CustomerDisplayService {
public:
    static CustomerDisplayService& instance();

    QCoro::Task<bool> showWelcome();
    QCoro::Task<bool> showWelcomeWithCustomer(QString customerName);
    QCoro::Task<bool> showAddedItemDetails(QString productName, int quantity, double unitPrice);
    QCoro::Task<bool> showCartTotal(double total);
    QCoro::Task<bool> showThankYou();
    // The display test.
    QCoro::Task<bool> sendRawText();
    QCoro::Task<bool> clear();

    QCoro::Task<std::optional<QString>> getPort() const;
    QCoro::Task<std::optional<QString>> getConfiguredName() const { return getPort(); }
    QCoro::Task<> setPort(QString port) const;
    // The stored baud rate when it is a whole number, else 9600.
    QCoro::Task<int> getBaudRate() const;
    // Forgets every display setting.
    QCoro::Task<> clearConfig() const;
    // The serial ports that exist and can be opened now (a port another program holds is left
    // out), in ascending order of their number.
    QStringList listComPorts() const;
    // The ports listComPorts looks at: those of registry, or, without one (the start), every
    // serial port the serial port library finds.
    void setSerialPorts(std::shared_ptr<platform::SerialPortRegistry> registry);

    // 0x0C, line 1, 0x0D, line 2, 0x0D; each line prepared by pad.
    static QByteArray frame(const QString& line1, const QString& line2);
    // French accents made plain, then centred in 20 characters (odd space to the right) or cut
    // to 20 characters.
    static QString pad(const QString& text);
    static QString stripAccents(const QString& text);

    static constexpr int kLineWidth = 20;
    static constexpr int kDefaultBaudRate = 9600;

private:
    CustomerDisplayService() = default;
    struct FrameTurn;
    struct TurnRelease;
    QCoro::Task<bool> send(QByteArray frame) const;
    QCoro::Task<bool> write(QByteArray frame) const;
    static QString merchantName();

    std::shared_ptr<platform::SerialPortRegistry> m_serialPorts;
    // Whether a frame is being written, and the frames waiting for their turn.
    mutable bool m_writing = false;
    mutable std::deque<std::coroutine_handle<>> m_waiting;
};
