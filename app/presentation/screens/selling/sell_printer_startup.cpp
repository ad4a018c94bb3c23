#include "app/presentation/screens/selling/sell_printer_startup.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/next_frame.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/utils/app_log.h"

#include <algorithm>

namespace SellPrinterStartup {
namespace {

const char* const kDefaultBluetoothName = "Imprimante Bluetooth";

QString nameOr(const std::optional<QString>& name)
{
    return name && !name->trimmed().isEmpty() ? *name : QString::fromUtf8(kDefaultBluetoothName);
}

} // namespace

void install(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> guard = &screen;
    screen.state().setPrinterSetupOffer([guard]() -> QCoro::Task<> {
        if (!guard)
            return []() -> QCoro::Task<> { co_return; }();
        return _offerPrinterSetupIfNeeded(*guard);
    });
}

QCoro::Task<bool> _isPrinterConfigured(SellProductsScreen& screen)
{
    co_return co_await screen.state().saleReceipts().isPrinterConfigured();
}

QCoro::Task<> _offerPrinterSetupIfNeeded(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    if (screen.state().printers().setupOffered() || !screen.state().mounted())
        co_return;
    const QVariant dismissed = co_await LocalStorage(StorageKeys::printerSetupWizardDismissed).getData();
    if (!self || dismissed.toBool())
        co_return;
    const bool configured = co_await _isPrinterConfigured(screen);
    if (!self || configured || self->state().printers().setupOffered())
        co_return;
    if (!Navigator::of(self))
        co_return;
    self->state().printers().markSetupOffered();
    // The frame that shows the sale goes out before the sheet is made.
    co_await afterNextFrame(self.data());
    Navigator* navigator = self ? Navigator::of(self) : nullptr;
    if (!navigator)
        co_return;
    auto* wizard = new PrinterSetupWizardSheet(self->state().printers().bluetooth(), self->state().clock());
    // As tall as it asks, within the window, and no taller as its lists fill: the sale's message
    // keeps its place above it (over its heading in a small window), never over its way out,
    // which stays in sight under the part that scrolls.
    ModalOptions options;
    options.sheetHeight = std::clamp(qreal(wizard->wantedHeight()) / std::max(1, navigator->height()), 0.5, 0.92);
    const QVariant result = co_await navigator->showModal(wizard, RouteKind::bottomSheet, options);
    if (!result.isValid())
        co_return;
    if (!result.toBool()) {
        co_await LocalStorage(StorageKeys::printerSetupWizardDismissed).setData(true);
        co_return;
    }
    if (self)
        co_await _connectToConfiguredPrinter(*self);
}

QCoro::Task<> _connectToConfiguredPrinter(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    try {
        const std::optional<QString> address = co_await BluetoothPrinterService::getPreferredPrinterAddress();
        if (!self || !address || address->isEmpty())
            co_return;
        const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
        qCInfo(appLog).noquote() << QStringLiteral("[PRINTER] Printer configured: ") + *address + QStringLiteral(" (")
                + name.value_or(QString()) + QStringLiteral("), will connect on first print");
        if (!self)
            co_return;
        self->state().printers().selectSavedBluetoothDevice({nameOr(name), *address});
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("[PRINTER] _connectToConfiguredPrinter failed: ")
                + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> _initBluetooth(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    SellProductsScreenState& state = screen.state();
    try {
        std::shared_ptr<platform::BluetoothPrinterConnector> access = state.printers().bluetooth();
        if (!access)
            co_return;
        state.printers().followBluetoothStatus();
        const std::optional<QString> address = co_await BluetoothPrinterService::getPreferredPrinterAddress();
        if (!self || !address || address->trimmed().isEmpty())
            co_return;
        qCInfo(appLog).noquote() << QStringLiteral("Attempting auto-connect to saved printer: ") + *address;
        const platform::BluetoothPrinterDevice device{QString(), *address};
        bool connected = false;
        try {
            connected = co_await access->connect(device, false);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << QStringLiteral("Auto-connect failed: ") + QString::fromUtf8(error.what());
            co_return;
        }
        if (!connected) {
            qCWarning(appLog).noquote() << QStringLiteral("Auto-connect failed: the printer did not answer");
            co_return;
        }
        if (!self)
            co_return;
        const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
        if (!self)
            co_return;
        self->state().printers().selectBluetoothDevice({nameOr(name), *address});
        qCInfo(appLog).noquote() << "Auto-connected to Bluetooth printer";
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Error in _initBluetooth: ") + QString::fromUtf8(error.what());
    }
}

} // namespace SellPrinterStartup
