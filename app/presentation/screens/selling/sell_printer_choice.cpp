/*
 * Holds the printers chosen on the selling screen and emits changed() when a selection is stored
 * or the Bluetooth link reports a status. The connector is shared and may be absent, in which case
 * no status is followed.
 */
#include "app/presentation/screens/selling/sell_printer_choice.h"

SellPrinterChoice::SellPrinterChoice(QObject* parent)
    : QObject(parent)
    , m_bluetooth(platform::sharedBluetoothPrinterConnector())
{
}

SellPrinterChoice::~SellPrinterChoice()
{
    stopFollowing();
}

void SellPrinterChoice::setSystemPrinterName(std::optional<QString> name)
{
    m_systemPrinterName = std::move(name);
    emit changed();
}

void SellPrinterChoice::selectBluetoothDevice(platform::BluetoothPrinterDevice device)
{
    // The connected flag stays as it is; a status report or selectSavedBluetoothDevice() changes
    // it.
    m_bluetoothDevice = std::move(device);
    emit changed();
}

void SellPrinterChoice::selectSavedBluetoothDevice(platform::BluetoothPrinterDevice device)
{
    m_bluetoothDevice = std::move(device);
    m_bluetoothConnected = false;
    emit changed();
}

void SellPrinterChoice::followBluetoothStatus()
{
    // Dropping the earlier connection first keeps a second call from emitting changed() twice for
    // one status.
    stopFollowing();
    if (!m_bluetooth)
        return;
    m_statusListener = connect(m_bluetooth.get(), &platform::BluetoothPrinterConnector::statusChanged, this,
                               [this](platform::BluetoothPrinterStatus status) {
                                   m_bluetoothConnected = status == platform::BluetoothPrinterStatus::connected;
                                   emit changed();
                               });
}

void SellPrinterChoice::stopFollowing()
{
    QObject::disconnect(m_statusListener);
}

void SellPrinterChoice::markSetupOffered()
{
    m_setupOffered = true;
}
