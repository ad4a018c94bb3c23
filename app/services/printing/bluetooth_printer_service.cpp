/*
 * Keeps the ticket printer's settings as separate entries of the local store, one key each.
 * Getters supply a default or nothing where no value is usable, and setters write straight
 * through, so no copy is held in memory. Choosing or clearing the printer also raises a shared
 * counter, which tells listeners to read again.
 */
#include "app/services/printing/bluetooth_printer_service.h"

#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/printer_last_config_service.h"

#include <algorithm>

// Created at the first call and shared by all callers from then on.
IntNotifier& BluetoothPrinterService::preferredPrinterRevision()
{
    static IntNotifier revision;
    return revision;
}

QCoro::Task<std::optional<QString>> BluetoothPrinterService::getPreferredPrinterAddress()
{
    co_return co_await preference_values::readTextOrNothing(StorageKeys::bluetoothPrinterAddress);
}

QCoro::Task<std::optional<QString>> BluetoothPrinterService::getPreferredPrinterName()
{
    co_return co_await preference_values::readTextOrNothing(StorageKeys::bluetoothPrinterName);
}

QCoro::Task<> BluetoothPrinterService::setPreferredPrinter(QString address, QString name)
{
    co_await LocalStorage(StorageKeys::bluetoothPrinterAddress).setData(address);
    co_await LocalStorage(StorageKeys::bluetoothPrinterName).setData(name);
    // The test ignores case and outer blanks, so " com5" counts as a port, while the address is
    // stored untouched. A Bluetooth address cannot match, as O and M are not hexadecimal digits.
    const bool comPort = address.trimmed().toUpper().startsWith(QStringLiteral("COM"));
    co_await PrinterLastConfigService::instance().setLastConfiguredType(
        comPort ? QStringLiteral("windows_bt_com") : QStringLiteral("bluetooth"));
    // Raised last, after every write has finished, so a listener that reads at once finds the new
    // printer.
    preferredPrinterRevision().increment();
}

QCoro::Task<> BluetoothPrinterService::clearPreferredPrinter()
{
    for (const char* key : {StorageKeys::bluetoothPrinterAddress, StorageKeys::bluetoothPrinterName,
                            StorageKeys::bluetoothPrinterType, StorageKeys::bluetoothPrinterPaperSize,
                            StorageKeys::bluetoothTicketBottomFeedLines})
        co_await LocalStorage(key).removeData();
    // Raised once for the whole removal, not once per key.
    preferredPrinterRevision().increment();
}

QCoro::Task<QString> BluetoothPrinterService::getPreferredPrinterType()
{
    co_return co_await preference_values::readTextOr(StorageKeys::bluetoothPrinterType, QStringLiteral("ticket"));
}

// Unlike setPreferredPrinter, this does not raise the revision itself.
QCoro::Task<> BluetoothPrinterService::setPreferredPrinterType(QString type)
{
    co_await LocalStorage(StorageKeys::bluetoothPrinterType).setData(type);
}

QCoro::Task<QString> BluetoothPrinterService::getPreferredPaperSize()
{
    co_return co_await preference_values::readTextOr(StorageKeys::bluetoothPrinterPaperSize, QStringLiteral("a4"));
}

QCoro::Task<> BluetoothPrinterService::setPreferredPaperSize(QString size)
{
    co_await LocalStorage(StorageKeys::bluetoothPrinterPaperSize).setData(size);
}

QCoro::Task<std::optional<int>> BluetoothPrinterService::getConfiguredTicketBottomFeedLines()
{
    const auto lines = preference_values::wholeNumber(
        co_await LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).getData());
    if (!lines)
        co_return std::nullopt;
    // Clamped while still 64 bits wide, before the conversion to int: a stored 5000000000 gives 12
    // and -3 gives 0.
    co_return int(std::clamp<qint64>(*lines, 0, kMaxBottomFeedLines));
}

QCoro::Task<int> BluetoothPrinterService::getPreferredTicketBottomFeedLines(int defaultValue)
{
    // A stored 0 is a real choice and wins over the default, which is returned as given, without
    // clamping.
    co_return (co_await getConfiguredTicketBottomFeedLines()).value_or(defaultValue);
}

QCoro::Task<> BluetoothPrinterService::setPreferredTicketBottomFeedLines(int lines)
{
    co_await LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines)
        .setData(qlonglong(std::clamp(lines, 0, kMaxBottomFeedLines)));
}

// Differs from storing 0: afterwards the caller's default applies again.
QCoro::Task<> BluetoothPrinterService::clearPreferredTicketBottomFeedLines()
{
    co_await LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).removeData();
}
