/*
 * Binds three start-up services to callables, so that building the table runs none of them, while
 * the mobile-money page and the code scanner screen are plugged in at once.
 */
#include "app/main/app_services.h"

#include "app/presentation/screens/payment/default_mobile_money_payment.h"
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"
#include "app/presentation/screens/selling/code_scanner_screen.h"

#include "app/services/audio/custom_audio_handler.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"

AppServices AppServices::standard()
{
    AppServices services;
    services.initializeNotificationService = [] { return NewOrderNotificationService::instance().initialize(); };
    services.hydrateBarcodeScannerPresence = [] { return BarcodeScannerPresenceService::instance().hydrate(); };
    // initialize() gives nothing to await here; co_return is what makes this lambda a coroutine
    // that fits the QCoro::Task<> slot.
    services.startAudioService = []() -> QCoro::Task<> {
        CustomAudioHandler::instance().initialize();
        co_return;
    };
    TicketPaymentPages::current().mobileMoney = openMobileMoneyPayment;
    CodeScannerScreen::install();
    return services;
}
