/*
 * Starts the selling screen's background work, polls a pending mobile-money payment until its
 * receipt is printed, and stops the screen's inputs and timers at the end. install creates a
 * StartupLife child first, because the poll and the first-frame step look it up by name; then it
 * launches the loads without waiting for them. Each poll tick asks for the pending sale, stores
 * the reply and, once it is validated, prints it and clears what belonged to it. Since the screen
 * or the pending sale can change during an await, the coroutines compare again with what they
 * remembered before writing. The last functions supply the upload and double-print parts of the
 * screen state.
 */
#include "app/presentation/screens/selling/sell_screen_startup.h"

#include "app/presentation/components/write_follow_ups.h"

#include "app/data/local_storage.h"
#include "app/data/requests/register_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/others_requests.h"
#include "app/data/storage_keys.h"
#include "app/presentation/state/country_list.h"
#include "app/services/offline_sales_uploader.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sale_receipt_printer.h"
#include "app/presentation/screens/selling/sell_barcode_input.h"
#include "app/presentation/screens/selling/sell_printer_startup.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/register/sell_register_session.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/app_log.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/utils/device_helpers.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"
#include "platform/terminal_channel.h"
#include "app/data/signed_in_session.h"

#include <QTimer>

namespace SellScreenStartup {
namespace {

// What the start-up keeps beside the screen state: whether a poll tick runs, and the receipt
// printer of validated mobile-money sales (which prints each sale once), made at its first print
// so that it prints with the receipt service the screen has by then.
class StartupLife : public QObject {
public:
    // The screen is the parent, so this object goes with it. lifeOf finds it by the name set here,
    // and both places must keep the same text.
    StartupLife(SellProductsScreen& screen) : QObject(&screen), m_screen(screen)
    {
        setObjectName(QStringLiteral("sellScreenStartupLife"));
    }

    SaleReceiptPrinter& printer()
    {
        // Built once and then reused, so the printer's memory of what it has printed lasts as long
        // as the screen.
        if (!m_printer)
            m_printer.emplace(m_screen.state().saleReceipts(), &m_screen,
                              [guard = QPointer<SellProductsScreen>(&m_screen)](const QString& text) {
                                  if (guard)
                                      guard->state().tell(text, MessageKind::success);
                              });
        return *m_printer;
    }

    // Set for the whole of a poll tick, including the printing, so that a later timer tick returns
    // at once instead of overlapping it.
    bool pollRunning = false;
    QMetaObject::Connection cartDisplayListener;  // the active cart on the customer display

private:
    SellProductsScreen& m_screen;
    std::optional<SaleReceiptPrinter> m_printer;
};

StartupLife* lifeOf(SellProductsScreen& screen)
{
    return screen.findChild<StartupLife*>(QStringLiteral("sellScreenStartupLife"), Qt::FindDirectChildrenOnly);
}

// What waits for the first frame: the register mode, Bluetooth, double printing, the upload.
void afterFirstFrame(SellProductsScreen& screen)
{
    SellProductsScreenState& state = screen.state();
    state.setState([&state] { state.markHeaderShown(); });

    StartupLife* life = lifeOf(screen);
    if (PosCartManager* manager = state.cartManager(); life && manager) {
        // The active cart is looked up at each change rather than captured, so the display follows
        // the right one after a switch of cart. With life as context, the connection also ends
        // when life is destroyed.
        life->cartDisplayListener = QObject::connect(manager, &PosCartManager::changed, life,
                                                     [guard = QPointer<SellProductsScreen>(&screen)] {
                                                         PosCartManager* carts = guard ? guard->state().cartManager() : nullptr;
                                                         if (carts)
                                                             guard->state().customerDisplay().followCart(
                                                                 carts->activeCart(), guard->state().saleInProgress().customer());
                                                     });
    }

    unawaited(SellPrinterStartup::_initBluetooth(screen));
    unawaited(SellPrinterStartup::prepareSetupOffer(screen));
    if (auto* doublePrint = screen.owners().doublePrint.get())
        unawaited(doublePrint->loadDoubleImpression());

    unawaited(state.uploadQueuedSales());
    // What follows a sale or a balance payment found while the screen was not open (before a
    // restart, or by the first look-ups after one) is shown now.
    try {
        // An unreadable record is only logged: the screen stays usable without these follow-ups.
        state.saleFollowUps().showKept();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The record of unsettled writes cannot be read: %1").arg(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> loadWindowsPrinterName(QPointer<SellProductsScreen> screen)
{
    const std::optional<QString> name = co_await WindowsRawPrinterService::getPreferredPrinter();
    if (!screen)
        co_return;
    SellProductsScreenState& state = screen->state();
    state.printers().setSystemPrinterName(name);
}

QCoro::Task<> askAutomaticRegister(QPointer<SellProductsScreen> screen, QString beneficiaryId)
{
    // A change made while the read runs (on the account screen) wins: the read may have been
    // answered before it.
    auto* provider = screen ? screen->owners().automaticCashRegister.get() : nullptr;
    // Obtained before the request starts and asked after the reply, so it can tell whether the
    // mode was changed in between. With no provider there is nothing to conflict with and the
    // reply is taken.
    const std::function<bool()> mayTake = provider ? provider->beforeRead() : std::function<bool()>([] { return true; });
    const std::optional<bool> automatic = co_await RegisterRequests::getAutomaticCashRegister(beneficiaryId);
    if (screen && mayTake())
        _applyAutomaticCashRegister(*screen, automatic);
}

QCoro::Task<> welcomeTwice(QPointer<SellProductsScreen> screen)
{
    Clock& clock = screen->state().clock();
    co_await screen->state().customerDisplay().showWelcome();
    co_await clock.sleep(secondWelcomeDelay);
    // The second welcome is sent only if the screen is still open after the delay.
    if (screen)
        co_await screen->state().customerDisplay().showWelcome();
}

// The validated mobile-money sale's receipt and its copy; then the pending sale is forgotten and
// the overlay hidden.
QCoro::Task<> printValidatedSale(QPointer<SellProductsScreen> screen)
{
    SellProductsScreenState& state = screen->state();
    StartupLife* life = lifeOf(*screen);
    // Printing needs the pending sale itself, not just its id; without it nothing is printed or
    // cleared.
    if (!life || !state.lastSale().pendingSale())
        co_return;
    // The sale, its id and its request are copied now because the seller can start another sale
    // while the receipt prints. The copies serve both for the receipt and for recognising,
    // afterwards, what may be cleared.
    const SaleHistoryModel sale = *state.lastSale().pendingSale();
    const std::optional<QString> printedId = state.lastSale().pendingSaleId();
    const std::optional<CreateTransactionModel> printedRequest = state.lastSale().pendingRequest();
    ReceiptSaleValues values;
    values.pendingSaleRequest = state.lastSale().pendingRequest();
    values.saleTotal = sale.totalAmount.toDouble();
    // Rounds to the nearest whole number, halves away from zero: 1249.5 gives 1250.
    values.saleTotalRounded = std::round(values.saleTotal);
    values.receiptFooter = state.receiptFooter();
    ReceiptPrintArgs args;
    // The last transaction is used only when it carries the pending sale's id, so that the answer
    // to another sale does not end up on this receipt.
    if (state.lastSale().transaction() && state.lastSale().transaction()->salesId == state.lastSale().pendingSaleId().value_or(QString()))
        args.answer = *state.lastSale().transaction();
    // With no matching answer, one is made up from the sale's own id, reference and date.
    if (args.answer.salesId.isEmpty()) {
        args.answer.isSuccess = true;
        args.answer.salesId = sale.saleId;
        args.answer.reference = sale.reference;
        args.answer.transactionDate = sale.date;
    }
    args.answer.saleHistoryDetail = sale;
    args.amountDue = sale.remainingAmount.toDouble();
    args.receiptCustomerName = _resolveReceiptCustomerName(std::nullopt, args.answer);
    // The sale's own id comes first; the pending id stands in when the sale carries none.
    const QString saleId = sale.saleId.isEmpty() ? state.lastSale().pendingSaleId().value_or(QString()) : sale.saleId;
    const bool doublePrint = state.doublePrintOn();
    QPointer<SellProductsScreenState> guard = &state;
    // Arguments of class type are built as named locals (no temporary inside a co_await).
    const ReceiptTicketData sheetReceipt = buildReceiptTicketData(values, args, state.receiptFooter());
    // Captures a finished copy of the receipt, because values and args are moved into the print
    // call below and cannot be read afterwards. When called, it stores that receipt as the last
    // one and opens the printer sheet.
    const std::function<void()> onNotConfigured = [guard, sheetReceipt] {
        if (guard)
            guard->setState([s = guard.data(), &sheetReceipt] {
                s->lastSale().setReceipt(sheetReceipt);
                s->printerSheet().show();
            });
    };
    try {
        // A failed print is logged and does not stop the clean-up below, so the pending sale is
        // let go even when no receipt came out.
        co_await life->printer()._printReceiptOnMomoPayment(saleId, std::move(values), std::move(args), doublePrint,
                                                            onNotConfigured);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Print error (mobile money): ") + QString::fromUtf8(error.what());
    }
    if (!screen)
        co_return;
    // Only the printed sale is forgotten: a sale started while its receipt printed keeps its id,
    // its request and its overlay.
    state.setState([&state, printedId, printedRequest, saleId] {
        SellLastSale& last = state.lastSale();
        // If sale A was printed and B started meanwhile, the pending id is now B's: this is false,
        // and B keeps its overlay.
        const bool samePending = last.pendingSaleId() == printedId;
        // The second test covers a pending id that has moved on while the stored sale is still the
        // printed one; that sale is dropped too.
        if (samePending || (last.pendingSale() && last.pendingSale()->saleId == saleId))
            last.setPendingSale(std::nullopt);
        if (last.pendingRequest() == printedRequest)
            last.setPendingRequest(std::nullopt);
        if (samePending)
            state.paymentProgress().setAwaitingPayment(false);
    });
}

bool validated(const std::optional<SaleHistoryModel>& sale)
{
    // Only the last transaction's status is looked at, and the sale must also be fully paid. A
    // sale with no transaction is not validated, which also keeps back() off an empty list.
    return sale && !sale->beneficiaryTransactions.empty()
           && sale->beneficiaryTransactions.back().transactionstatus == QLatin1String("01") && sale->isFullyPaid;
}

} // namespace

QCoro::Task<> _printPendingSale(SellProductsScreen& screen)
{
    const QPointer<SellProductsScreen> guard = &screen;
    co_await printValidatedSale(guard);
}

void install(SellProductsScreen& screen)
{
    SellProductsScreenState& state = screen.state();
    QPointer<SellProductsScreen> guard = &screen;
    // Must exist before the first poll tick and the first-frame step: _pollPendingPayment gives up
    // without it, and the customer display would not follow the cart.
    new StartupLife(screen);

    unawaited(_loadReceiptFooterMessage(screen));
    // Runs for as long as the screen is open, whether or not a payment is pending, until dispose
    // stops it.
    state.paymentProgress().startPaymentPoll(state.clock().every(pollPeriod, [guard] {
        if (guard)
            unawaited(_pollPendingPayment(*guard));
    }));
    unawaited(state._getAllCategories());
    // Without a beneficiary id the question is not asked, and the mode the provider already holds
    // stays in use.
    if (signedInRecord() && signedInRecord()->beneficiaryId && !signedInRecord()->beneficiaryId->isEmpty())
        unawaited(askAutomaticRegister(guard, *signedInRecord()->beneficiaryId));
    auto* automaticRegister = screen.owners().automaticCashRegister.get();
    // An automatic register needs no session loaded here. Should the reply to askAutomaticRegister
    // turn the mode off later, _applyAutomaticCashRegister loads the session then.
    if (!automaticRegister || !automaticRegister->isAutomaticCashRegister())
        unawaited(_loadSession(screen));
    unawaited(state._getAllProducts());
    unawaited(state._getAllPackages());
    unawaited(state._getAllServicePackages());
    unawaited(state._getTaxes());
    unawaited(BarcodeScannerPresenceService::instance().hydrate());
    unawaited(CountryList::instance().load());
    unawaited(state._getActiveProviders());
    // What could not be read (the taxes, the operators, the catalogue lists) is read again once the
    // backend answers again; the taxes are read again then in any case.
    if (auto* connectivity = screen.owners().connectivity.get())
        QObject::connect(connectivity, &ConnectivityCubit::backendReturned, &state,
                         [&state] { state._readAgainWhatFailed(); });
    unawaited(loadWindowsPrinterName(guard));
    unawaited(welcomeTwice(guard));
    if (!currentDeviceInfo)
        refreshCurrentDeviceType();
    // A zero timer fires once control is back in the event loop, after install and its caller have
    // finished. With state as context, it is dropped if the state is destroyed first.
    QTimer::singleShot(0, &state, [guard] {
        if (guard)
            afterFirstFrame(*guard);
    });
}

void dispose(SellProductsScreen& screen)
{
    SellProductsScreenState& state = screen.state();
    if (currentDeviceType == DeviceType::wiseeasy) {
        // The coroutine captures nothing of the screen, so it can finish after the screen has
        // gone. A refused stop is ignored, as there is nothing left to do about it.
        unawaited([]() -> QCoro::Task<> {
            try {
                co_await platform::terminalChannel()->invokeMethod(QStringLiteral("stopLandiScan"));
            } catch (const std::exception&) {
            }
        }());
        // Takes away the handler set by _initNativeBarcodeScanner, so that terminal scans no
        // longer reach this screen.
        platform::terminalChannel()->setMethodCallHandler({});
    }
    // Deleted at once rather than left to the screen's destructor, so the keyboard reader stops
    // here even if the screen object lives on for a while.
    for (SellBarcodeInput* input : screen.findChildren<SellBarcodeInput*>(Qt::FindDirectChildrenOnly))
        delete input;
    state.printers().stopFollowing();
    state.paymentProgress().stopPaymentPoll();
    state.stopFollowingCarts();
    // StartupLife remains until the screen is destroyed, so its cart listener has to be cut by
    // hand to stop writing to the customer display.
    if (StartupLife* life = lifeOf(screen))
        QObject::disconnect(life->cartDisplayListener);
}

void _applyAutomaticCashRegister(SellProductsScreen& screen, std::optional<bool> automatic)
{
    // No answer is not the same as "off": the current mode is kept.
    if (!automatic)
        return;
    SellProductsScreenState& state = screen.state();
    if (!state.mounted())
        return;
    if (auto* provider = screen.owners().automaticCashRegister.get())
        provider->take(*automatic);
    // Covers the case where install skipped the session because the mode was automatic: now that
    // it is off and the register is closed, the session has to be read.
    if (!*automatic && screen.registerClosed())
        unawaited(_loadSession(screen));
    state.setState();
}

QCoro::Task<> _pollPendingPayment(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    StartupLife* life = lifeOf(screen);
    // One tick at a time. A reply or a print can outlast the poll period, and a second tick would
    // then work on the same pending sale.
    if (!life || life->pollRunning)
        co_return;
    life->pollRunning = true;
    // The raw pointer is not to be used after an await; this one turns null if the screen takes
    // the object down.
    QPointer<StartupLife> lifeGuard = life;
    SellProductsScreenState& state = screen.state();
    // Done before looking for a pending sale, so queued sales get another try on ticks with no
    // payment to follow as well.
    unawaited(state.uploadQueuedSales());
    if (state.lastSale().pendingSaleId()) {
        const QString id = *state.lastSale().pendingSaleId();
        // The status before the request, compared after it, so that the screen is redrawn only
        // when the status has changed.
        const QString before = SellProductsScreenState::_saleStatusSignature(state.lastSale().pendingSale());
        QCoro::Task<std::optional<SaleHistoryModel>> fetch = SaleRequests::getSaleById(id);
        std::optional<std::optional<SaleHistoryModel>> reply =
            co_await withTimeLimit(std::move(fetch), saleReplyTimeLimit, state.clock());
        // A reply for a sale that is no longer the pending one (closed, or another sale started
        // meanwhile) is dropped.
        if (self && state.lastSale().pendingSaleId() == std::optional<QString>(id)) {
            // A lost reply (no answer in time, or none read) says nothing of the sale: the status
            // known so far stays shown.
            std::optional<SaleHistoryModel> sale = state.lastSale().pendingSale();
            // Two layers: the outer optional is empty when the time limit passed, the inner one
            // when no sale was read. Only with both filled does the reply replace the known sale.
            if (reply && *reply)
                sale = **reply;
            state.lastSale().setPendingSale(sale);
            if (SellProductsScreenState::_saleStatusSignature(sale) != before)
                state.setState();
            if (validated(sale)) {
                // The overlay is hidden before the printing, so the seller does not wait behind it
                // for the printer.
                state.setState([&state] { state.paymentProgress().setAwaitingPayment(false); });
                // Remembered because printing suspends. If the id is still the same afterwards it
                // is cleared, which ends the polling of this sale; the id of a sale started
                // meanwhile is left to the next ticks.
                const std::optional<QString> remembered = state.lastSale().pendingSaleId();
                co_await printValidatedSale(self);
                if (self && state.lastSale().pendingSaleId() == remembered)
                    state.setState([&state] { state.lastSale().setPendingSaleId(std::nullopt); });
            }
        }
    }
    // Reached with or without a pending sale; if the flag stayed set, later ticks would return at
    // once.
    if (lifeGuard)
        lifeGuard->pollRunning = false;
}

QCoro::Task<> _loadReceiptFooterMessage(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self = &screen;
    // The footer in use is handed to the read, and what the read returns is stored as the new one,
    // unless the screen has gone by then.
    const QString current = screen.state().receiptFooter();
    const QString footer = co_await _getReceiptFooterMessage(current);
    if (!self)
        co_return;
    SellProductsScreenState& state = self->state();
    state.setState([&state, footer] { state.setReceiptFooter(footer); });
}

} // namespace SellScreenStartup

// ---- the state's parts used by the start-up and the poll ---------------------------------------

QCoro::Task<> SellProductsScreenState::uploadQueuedSales()
{
    // Following starts before the upload, so that the results of this very upload are not missed.
    followUploads();
    if (OfflineSalesUploader* uploader = saleUploader())
        co_await uploader->uploadQueuedSales();
}

OfflineSalesUploader* SellProductsScreenState::saleUploader() const
{
    // An uploader set in the sale parts takes precedence. Otherwise the shared one is used, which
    // needs both the queue and the connectivity; with either absent the result is null and
    // uploadQueuedSales sends nothing.
    if (m_saleParts.uploader)
        return m_saleParts.uploader;
    PosOfflineCashSaleCubit* queue = saleQueue();
    ConnectivityCubit* connectivity = saleConnectivity();
    return queue && connectivity ? &OfflineSalesUploader::shared(*queue, *connectivity) : nullptr;
}

bool SellProductsScreenState::doublePrintOn() const
{
    DoublePrintProvider* provider = doublePrintHolder();
    // With no provider, a single receipt is printed.
    return provider && provider->doubleImpression();
}
