/*
 * Each call asks the preference store again and keeps nothing here; only the address, never the
 * name, decides whether a printer counts as set.
 */
#include "app/services/printing/wifi_printer_service.h"

#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"

QCoro::Task<std::optional<QString>> WifiPrinterService::getPreferredPrinterIp()
{
    co_return co_await preference_values::readStoredText(StorageKeys::wifiPrinterIp);
}

QCoro::Task<std::optional<QString>> WifiPrinterService::getPreferredPrinterName()
{
    co_return co_await preference_values::readStoredText(StorageKeys::wifiPrinterName);
}

QCoro::Task<bool> WifiPrinterService::hasPreferredPrinter()
{
    const auto ip = co_await getPreferredPrinterIp();
    // A stored empty address counts as no printer, just like a missing one.
    co_return ip && !ip->isEmpty();
}
