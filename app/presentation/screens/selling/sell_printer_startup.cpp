#include "app/presentation/screens/selling/sell_printer_startup.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/config/app_localizations.h"
#include "app/presentation/components/next_frame.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/utils/app_log.h"

#include <QApplication>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace SellPrinterStartup {
namespace {

const char* const kDefaultBluetoothName = "Imprimante Bluetooth";

// How long after the screen's first frame the set-up sheet is made, unseen: the screen's own
// start-up (its requests, its grid) goes first.
constexpr std::chrono::milliseconds kPrepareAfterFirstFrame{250};

QString nameOr(const std::optional<QString>& name)
{
    return name && !name->trimmed().isEmpty() ? *name : QString::fromUtf8(kDefaultBluetoothName);
}

// The set-up sheet on its barrier, hidden, for the screen's one offer: made, styled, laid out and
// painted once out of sight while the screen is idle, so that the sale that offers it only shows
// it (made at the sale, it held the UI thread some 30 ms right after the sale's frame). Kept for
// the language and style it was made in; gone with the screen.
class SetupSheetHolder : public QObject {
public:
    explicit SetupSheetHolder(SellProductsScreen& screen) : QObject(&screen)
    {
        setObjectName(QStringLiteral("printerSetupSheetHolder"));
    }
    ~SetupSheetHolder() override
    {
        if (!m_overlay)
            return;
        if (Navigator* navigator = Navigator::of(m_overlay))
            navigator->popRoute(m_overlay->content());
        delete m_overlay.data();
    }

    static SetupSheetHolder& of(SellProductsScreen& screen)
    {
        auto* holder = screen.findChild<SetupSheetHolder*>(QStringLiteral("printerSetupSheetHolder"), Qt::FindDirectChildrenOnly);
        return holder ? *holder : *new SetupSheetHolder(screen);
    }

    bool holdsOne() const { return !m_overlay.isNull(); }

    // The sheet on its barrier, hidden: the one held when it was made in this language and style,
    // else `made` or a new one; whether it was held already.
    std::pair<ModalOverlay*, bool> sheet(Navigator& navigator, SellProductsScreen& screen,
                                         std::unique_ptr<PrinterSetupWizardSheet> made = nullptr)
    {
        const bool current = m_overlay && m_overlay->parentWidget() == &navigator && !navigator.holdsRoute(m_overlay)
                             && m_language == AppLocalizations::of().languageCode() && m_styleSheet == qApp->styleSheet();
        if (current)
            return {m_overlay, true};
        delete m_overlay.data();
        PrinterSetupWizardSheet* wizard = made ? made.release() : makeWizard(screen);
        m_overlay = navigator.makeKeptModal([wizard](QWidget*) { return wizard; }, RouteKind::bottomSheet);
        m_language = AppLocalizations::of().languageCode();
        m_styleSheet = qApp->styleSheet();
        return {m_overlay, false};
    }

    static PrinterSetupWizardSheet* makeWizard(SellProductsScreen& screen)
    {
        return new PrinterSetupWizardSheet(screen.state().printers().bluetooth(), screen.state().clock());
    }

    // Lets go of the sheet once its route has left.
    void release()
    {
        if (m_overlay)
            m_overlay->deleteLater();
        m_overlay.clear();
    }

private:
    QPointer<ModalOverlay> m_overlay;
    QString m_language;
    QString m_styleSheet;
};

// As tall as the sheet asks, within the window, and no taller as its lists fill: the sale's
// message keeps its place above it (over its heading in a small window), never over its way out,
// which stays in sight under the part that scrolls.
qreal sheetShare(const PrinterSetupWizardSheet& wizard, const Navigator& navigator)
{
    return std::clamp(qreal(wizard.wantedHeight()) / std::max(1, navigator.height()), 0.5, 0.92);
}

// Whether a sale of this screen would offer the set-up now, as far as this screen knows. Ahead of
// a sale only the stored choices are read: the built-in printer's check is a request to the
// terminal's printer with its own time limit, made when a sale asks.
QCoro::Task<bool> mayOfferSetup(QPointer<SellProductsScreen> screen, bool aheadOfASale)
{
    if (!screen || screen->state().printers().setupOffered() || !screen->state().mounted())
        co_return false;
    const QVariant dismissed = co_await LocalStorage(StorageKeys::printerSetupWizardDismissed).getData();
    if (!screen || dismissed.toBool())
        co_return false;
    bool configured = false;
    if (aheadOfASale)
        configured = co_await screen->state().saleReceipts().isOtherPrinterConfigured();
    else
        configured = co_await _isPrinterConfigured(*screen);
    co_return screen && !configured && !screen->state().printers().setupOffered();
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

QCoro::Task<> prepareSetupOffer(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    // A seller who may not print is never offered it.
    if (_blockPrintForCashierModeSeller(nullptr, QString()))
        co_return;
    co_await QCoro::sleepFor(kPrepareAfterFirstFrame);
    if (!(co_await mayOfferSetup(self, true)))
        co_return;
    if (!Navigator::of(self) || SetupSheetHolder::of(*self).holdsOne())
        co_return;
    // Made, placed on its barrier (where it is styled), laid out and painted in two bands, each on
    // a turn of its own so that each step stays within a frame; the offer, a sale's, goes first.
    auto stillToPrepare = [self] { return self && !self->state().printers().setupOffered() && Navigator::of(self); };
    std::unique_ptr<PrinterSetupWizardSheet> made(SetupSheetHolder::makeWizard(*self));
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!stillToPrepare() || SetupSheetHolder::of(*self).holdsOne())
        co_return;
    Navigator& navigator = *Navigator::of(self);
    QPointer<ModalOverlay> overlay = SetupSheetHolder::of(*self).sheet(navigator, *self, std::move(made)).first;
    overlay->setSheetHeight(sheetShare(*static_cast<PrinterSetupWizardSheet*>(overlay->content()), navigator));
    constexpr int kBands = 2;
    for (int band = 0; band < kBands; ++band) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!stillToPrepare() || !overlay)
            co_return;
        overlay->prepare(band, kBands);
    }
}

QCoro::Task<> _offerPrinterSetupIfNeeded(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    if (!(co_await mayOfferSetup(self, false)))
        co_return;
    if (!Navigator::of(self))
        co_return;
    self->state().printers().markSetupOffered();
    // The frame that shows the sale goes out before the sheet is shown (made, when it was not
    // made ahead).
    co_await afterNextFrame(self.data());
    Navigator* navigator = self ? Navigator::of(self) : nullptr;
    if (!navigator)
        co_return;
    SetupSheetHolder& holder = SetupSheetHolder::of(*self);
    ModalOverlay* overlay = holder.sheet(*navigator, *self).first;
    auto* wizard = static_cast<PrinterSetupWizardSheet*>(overlay->content());
    overlay->setSheetHeight(sheetShare(*wizard, *navigator));
    const QVariant result = co_await navigator->showKeptModal(overlay);
    if (self)
        SetupSheetHolder::of(*self).release();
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
