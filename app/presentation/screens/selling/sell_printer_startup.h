#pragma once

#include <qcoro/qcorotask.h>

class SellProductsScreen;

// The selling screen's printers: whether one is configured, the set-up wizard offered when a
// sale finds none, the saved Bluetooth printer selected after the wizard and connected at
// start-up.
namespace SellPrinterStartup {

// Sets the state's wizard offer (waited for by a sale's background receipt).
void install(SellProductsScreen& screen);

// While the screen is idle after its first frame, makes the wizard that a sale would offer,
// unseen, so that the sale only shows it; nothing when no offer is to come.
QCoro::Task<> prepareSetupOffer(SellProductsScreen& screen);
// The built-in printer can print, or a Windows, Bluetooth/serial or network printer is stored.
QCoro::Task<bool> _isPrinterConfigured(SellProductsScreen& screen);
// At most once per screen, unless the merchant postponed it for good or a printer is configured:
// the wizard. "Configurer plus tard" stores the postponement; a stored printer is selected.
QCoro::Task<> _offerPrinterSetupIfNeeded(SellProductsScreen& screen);
// The stored Bluetooth printer becomes the screen's selected device (not connected yet).
QCoro::Task<> _connectToConfiguredPrinter(SellProductsScreen& screen);
// Follows the Bluetooth connection status for the screen's life, then connects to the stored
// Bluetooth printer. Failures are logged.
QCoro::Task<> _initBluetooth(SellProductsScreen& screen);

} // namespace SellPrinterStartup
