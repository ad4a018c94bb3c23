#include "app/main/app_services.h"

#include "app/services/scanner/barcode_scanner_presence_service.h"

AppServices AppServices::standard()
{
    AppServices services;
    // The new-order notification service and the background audio service join here once they exist.
    services.hydrateBarcodeScannerPresence = [] { return BarcodeScannerPresenceService::instance().hydrate(); };
    return services;
}
