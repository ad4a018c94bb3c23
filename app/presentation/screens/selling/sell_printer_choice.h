#pragma once

#include "app/services/printing/windows_raw_printer_service.h"
#include "platform/bluetooth_printer_connector.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The printers the selling screen prints with, as the merchant chose them on this screen: the
// system printer's name, the Bluetooth printer selected and whether it is connected, and whether
// the set-up wizard was offered already. Written only here; changed() after every change.
class SellPrinterChoice : public QObject {
    Q_OBJECT
public:
    explicit SellPrinterChoice(QObject* parent = nullptr);
    ~SellPrinterChoice() override;

    // The system's printers (the list the merchant picks from).
    const WindowsRawPrinterService& systemPrinters() const { return m_systemPrinters; }
    // The Bluetooth side; none on a device without it.
    const std::shared_ptr<platform::BluetoothPrinterConnector>& bluetooth() const { return m_bluetooth; }

    const std::optional<QString>& systemPrinterName() const { return m_systemPrinterName; }
    void setSystemPrinterName(std::optional<QString> name);

    const std::optional<platform::BluetoothPrinterDevice>& bluetoothDevice() const { return m_bluetoothDevice; }
    bool bluetoothConnected() const { return m_bluetoothConnected; }
    // The device picked in the list, or the saved printer once connected.
    void selectBluetoothDevice(platform::BluetoothPrinterDevice device);
    // The saved printer after the wizard: selected, not connected yet.
    void selectSavedBluetoothDevice(platform::BluetoothPrinterDevice device);
    // Follows the Bluetooth connection status until stopFollowing() or the end of this object.
    void followBluetoothStatus();
    void stopFollowing();

    bool setupOffered() const { return m_setupOffered; }
    void markSetupOffered();

signals:
    void changed();

private:
    WindowsRawPrinterService m_systemPrinters;
    std::shared_ptr<platform::BluetoothPrinterConnector> m_bluetooth;
    QMetaObject::Connection m_statusListener;
    std::optional<QString> m_systemPrinterName;
    std::optional<platform::BluetoothPrinterDevice> m_bluetoothDevice;
    bool m_bluetoothConnected = false;
    bool m_setupOffered = false;
};
