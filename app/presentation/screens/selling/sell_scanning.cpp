/*
 * Brings codes from the keyboard reader, the search field, the terminal and the camera to the
 * active cart. The sources meet in _addProductByBarcode, which checks the register, finds the
 * product and reports an outcome; the camera path uses that outcome to choose its message.
 * Callbacks and coroutines that can outlive the screen hold it through a QPointer and test it
 * before use. The terminal prompt does not receive the code itself: it watches the cart and closes
 * when a line is added, while the handler installed at start-up does the selling.
 */
#include "app/presentation/screens/selling/sell_scanning.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/scanner_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/code_scanner_screen.h"
#include "app/presentation/screens/selling/sell_barcode_input.h"
#include "app/presentation/screens/selling/sell_pickers.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/services/scanner/barcode_matching.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "platform/terminal_channel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace SellScanning {

namespace {

// Stops the scanner before starting it, to begin from a known state. Each call has its own try, so
// a refused stop does not prevent the start. The channel is held by value to keep it alive across
// both awaits.
QCoro::Task<> armTerminalScanner(std::shared_ptr<platform::TerminalChannel> channel)
{
    try {
        co_await channel->invokeMethod(QStringLiteral("stopLandiScan"));
    } catch (const platform::TerminalChannelError&) {
    }
    try {
        co_await channel->invokeMethod(QStringLiteral("startLandiScanner"));
    } catch (const platform::TerminalChannelError&) {
    }
}

// However the prompt closes, it stops following the cart.
QCoro::Task<> disconnectWhenClosed(QCoro::Task<QVariant> route, std::shared_ptr<QMetaObject::Connection> listener)
{
    // The route's result is not used; only its end matters here, whether the cart listener closed
    // the prompt or the seller dismissed it.
    co_await std::move(route);
    QObject::disconnect(*listener);
}

// Enter in the search field: a scanner typing into the field still sells.
void joinSearchField(SellProductsScreen& screen)
{
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    if (!field)
        return;
    QPointer<SellProductsScreen> guard = &screen;
    QObject::connect(field, &QLineEdit::returnPressed, &screen, [guard, field] {
        const QString code = field->text().trimmed();
        // Text that matches no product is left in the field as an ordinary search, with no "not
        // found" message, because the lookup is done here before the selling path is entered.
        if (!guard || code.isEmpty() || !BarcodeMatching::findProduct(PosCatalogue::instance().products(), code))
            return;
        _addProductByBarcode(*guard, code);
        guard->clearSearch();
    });
}

} // namespace

void installCatalogueInputs(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> guard = &screen;
    // The reader is a direct child of the screen and no pointer to it is kept;
    // SellScreenStartup::dispose finds it by type to delete it.
    new SellBarcodeInput(&screen, screen.state().clock(), [guard](const QString& code) {
        if (guard)
            _addProductByBarcode(*guard, code);
    });
    joinSearchField(screen);
    screen.hooks()._openScanner = [guard] {
        if (guard)
            _openQrScanner(*guard);
    };
    _initNativeBarcodeScanner(screen);
    SellPickers::installPickerHooks(screen);
}

ScanOutcome _addProductByBarcode(SellProductsScreen& screen, const QString& code)
{
    qCInfo(appLog).noquote() << QStringLiteral("Barcode scanned: %1 characters").arg(code.trimmed().size());
    // Checked before the lookup, so with a closed register even an unknown code gets the register
    // message and the cart is not touched.
    if (screen.registerClosed()) {
        snackBar(&screen, Texts::registerClosedOpenASessionTo());
        return ScanOutcome::registerClosed;
    }
    const std::optional<ProductModel> product = BarcodeMatching::findProduct(PosCatalogue::instance().products(), code);
    if (!product) {
        snackBar(&screen, Texts::productNotFound() + code);
        return ScanOutcome::notFound;
    }
    // Without the hook, a product with a container goes on to be added as a plain line.
    if (product->containerProductId && screen.hooks()._addCatalogProductWithContainer) {
        screen.hooks()._addCatalogProductWithContainer(*product);
        return ScanOutcome::containerChoice;
    }
    PosCartManager* cartManager = screen.state().cartManager();
    if (!cartManager)
        return ScanOutcome::notFound;
    // addOneOf tells the two cases apart: true when an existing line was raised, false when a new
    // one was made. Scanning a new product twice thus gives "added", then "raised".
    const bool raised = cartManager->activeCart().addOneOf(PosSellProductSteps::lineOf(*product));
    screen.state().setState();
    return raised ? ScanOutcome::raised : ScanOutcome::added;
}

QCoro::Task<> _scanWithCamera(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self(&screen);
    const std::optional<QString> code = co_await CodeScannerScreen::scan(&screen, PosScanType::product);
    // The screen may have been destroyed while the scanner page was open, so from here on only
    // self is used, not the reference.
    if (!self || !code)
        co_return;
    const ScanOutcome outcome = _addProductByBarcode(*self, *code);
    // Only these two outcomes get words here. A closed register or an unknown code has already
    // shown its message in _addProductByBarcode, and a container choice goes on through its own
    // hook.
    if (outcome == ScanOutcome::added) {
        SnackBarOptions brand;
        brand.bgColor = QColor::fromRgba(0xFFDC5D2A);
        brand.textColor = QColor(Qt::white);
        snackBar(self, Texts::productAddedToCart(),
                 brand);
    } else if (outcome == ScanOutcome::raised) {
        snackBar(self, Texts::quantityUpdated());
    }
}

void _markScannerActivity()
{
    BarcodeScannerPresenceService::instance().markScannerActivity();
}

void _initNativeBarcodeScanner(SellProductsScreen& screen)
{
    if (currentDeviceType != DeviceType::wiseeasy)
        return;
    QPointer<SellProductsScreen> guard = &screen;
    // The handler belongs to the terminal channel, not to the screen, so it can be called after
    // the screen has gone; the guard covers that, and dispose replaces it with an empty one.
    platform::terminalChannel()->setMethodCallHandler([guard](const QString& method, const platform::TerminalChannel::Value& arguments) {
        if (method != QStringLiteral("onBarcodeScan") || !arguments.is_string() || !guard)
            return;
        const QString code = QString::fromStdString(arguments.get<std::string>());
        if (code.isEmpty())
            return;
        // Marked before the product lookup, so a code that matches nothing still counts as scanner
        // activity.
        _markScannerActivity();
        qCInfo(appLog).noquote() << QStringLiteral("Native scan (Wiseeasy): %1 characters").arg(code.size());
        _addProductByBarcode(*guard, code);
    });
    qCInfo(appLog).noquote() << QStringLiteral("Wiseeasy native barcode handler registered");
}

void _openQrScanner(SellProductsScreen& screen)
{
    if (currentDeviceType == DeviceType::wiseeasy) {
        _showWiseeasyScanDialog(screen);
        return;
    }
    unawaited(_scanWithCamera(screen));
}

void _showWiseeasyScanDialog(SellProductsScreen& screen)
{
    Navigator* navigator = Navigator::of(&screen);
    PosCartManager* cartManager = screen.state().cartManager();
    if (!navigator || !cartManager)
        return;
    // The size to beat: with 3 lines at opening, raising a quantity keeps 3 and the prompt stays,
    // while a fourth line closes it.
    const size_t linesBefore = cartManager->activeCart().products().size();
    // Not waited for, so the prompt opens without depending on the terminal's answer.
    unawaited(armTerminalScanner(platform::terminalChannel()));

    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("terminalScanPrompt"));
    prompt->setStyleSheet(QStringLiteral("#terminalScanPrompt { background: palette(base); border-radius: 16px; }"));
    auto* column = new QVBoxLayout(prompt);
    column->setContentsMargins(32, 28, 32, 28);
    auto* icon = new QLabel;
    icon->setPixmap(scannerIcon(ScannerGlyph::scan, QColor(0x21, 0x96, 0xF3), 64).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(Texts::scannezQuelqueChose());
    text->setObjectName(QStringLiteral("terminalScanPromptText"));
    text->setStyleSheet(QStringLiteral("font-size: 16px;"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(text);

    QPointer<QWidget> content = prompt;
    QPointer<Navigator> nav = navigator;
    // The connection exists only once connect has returned, yet the lambda needs it to disconnect
    // itself. A shared holder, filled afterwards, gives the lambda and disconnectWhenClosed the
    // same connection.
    auto listener = std::make_shared<QMetaObject::Connection>();
    *listener = QObject::connect(cartManager, &PosCartManager::changed, prompt, [cartManager, linesBefore, content, nav, listener] {
        if (cartManager->activeCart().products().size() <= linesBefore)
            return;
        // Disconnected before the route is popped, so a further cart change cannot ask for a
        // second pop.
        QObject::disconnect(*listener);
        if (nav && content)
            nav->popRoute(content);
    });
    ModalOptions options;
    // A dismissal by the seller does not pass through the lambda above; disconnectWhenClosed then
    // ends the listening.
    options.barrierDismissible = true;
    unawaited(disconnectWhenClosed(navigator->showModal(prompt, RouteKind::dialog, options), listener));
}

} // namespace SellScanning
