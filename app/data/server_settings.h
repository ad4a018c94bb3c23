#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// What one reading of the backend's settings list found. A value is there when the list named it;
// the demo entries only switch on the parts of the credential the application is configured with.
struct ServerSettingsRead {
    std::optional<QString> windowsVersion;
    std::optional<QString> windowsVersionLink;
    std::optional<QString> showDeliveryDriverNumberOnOrder;
    std::optional<QString> ticketPurchasePendingMessage;
    std::optional<QString> ticketPurchaseErrorMessage;
    bool demoLogin = false;
    bool demoPassword = false;
    bool demoSerialNumber = false;
};

// The backend's public settings as last read (the Windows version and its download link, the
// ticket purchase texts, the delivery-driver flag) and the demo credential, held for the whole
// application. This is the one place they are written; screens read them here.
class ServerSettings {
public:
    static ServerSettings& instance();

    // Reads the settings list and stores what it found (see store); never fails.
    QCoro::Task<> refresh();
    // Stores a reading: the version and its link become what it found (none when the list did not
    // name them or could not be read); the other values change only where it named them.
    void store(const ServerSettingsRead& read);
    // No version is known (a refresh that failed outright).
    void forgetWindowsVersion() { m_windowsVersion.reset(); }
    // The demo credential the application is configured with, when it is complete; otherwise the
    // one the settings list switched on stays.
    void takeConfiguredDemo();
    // Forgets everything.
    void clear() { *this = ServerSettings(); }

    const std::optional<QString>& windowsVersion() const { return m_windowsVersion; }
    const std::optional<QString>& windowsVersionLink() const { return m_windowsVersionLink; }
    const std::optional<QString>& showDeliveryDriverNumberOnOrder() const { return m_showDeliveryDriverNumberOnOrder; }
    const std::optional<QString>& ticketPurchasePendingMessage() const { return m_ticketPurchasePendingMessage; }
    const std::optional<QString>& ticketPurchaseErrorMessage() const { return m_ticketPurchaseErrorMessage; }
    // The demo serial number when this login and password are exactly the demo credential's and
    // it is complete; none otherwise. The credential itself is never handed out.
    std::optional<QString> demoSerialFor(const QString& login, const QString& password) const;

private:
    ServerSettings() = default;

    std::optional<QString> m_windowsVersion;
    std::optional<QString> m_windowsVersionLink;
    std::optional<QString> m_showDeliveryDriverNumberOnOrder;
    std::optional<QString> m_ticketPurchasePendingMessage;
    std::optional<QString> m_ticketPurchaseErrorMessage;
    std::optional<QString> m_demoLogin;
    std::optional<QString> m_demoPassword;
    std::optional<QString> m_demoSerialNumber;
};
