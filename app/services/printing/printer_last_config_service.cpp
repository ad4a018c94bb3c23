/*
 * Keeps the last configured printer transport as one text in local storage; PrinterTransportOrder
 * reads it to choose what to try first.
 */
#include "app/services/printing/printer_last_config_service.h"

#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"

PrinterLastConfigService& PrinterLastConfigService::instance()
{
    static PrinterLastConfigService service;
    return service;
}

QCoro::Task<std::optional<QString>> PrinterLastConfigService::getLastConfiguredType() const
{
    const QVariant stored = co_await LocalStorage(StorageKeys::printerLastConfigType).getData();
    const QString type = preference_values::storedText(stored).trimmed();
    // Blanks alone count as absent, so a returned type has at least one visible character.
    if (type.isEmpty())
        co_return std::nullopt;
    co_return type;
}

QCoro::Task<> PrinterLastConfigService::setLastConfiguredType(QString type) const
{
    co_await LocalStorage(StorageKeys::printerLastConfigType).setData(type);
}
