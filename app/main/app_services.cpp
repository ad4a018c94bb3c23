#include "app/main/app_services.h"

AppServices AppServices::standard()
{
    AppServices services;
    // The new-order notification service, the barcode-scanner presence service and the
    // background audio service join here once they exist.
    return services;
}
