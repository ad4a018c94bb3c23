#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/package_models.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/models/pos/tax_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/presentation/screens/selling/screen_handles.h"
#include "app/presentation/screens/selling/sell_catalogue_view.h"
#include "app/presentation/screens/selling/sell_customer_display.h"
#include "app/presentation/screens/selling/sell_last_sale.h"
#include "app/presentation/screens/selling/sell_payment_progress.h"
#include "app/presentation/screens/selling/sell_printer_choice.h"
#include "app/presentation/screens/selling/sell_printer_sheet_state.h"
#include "app/presentation/screens/selling/sell_sale_in_progress.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/product_rows.h"
#include "app/services/printing/receipt_ticket_data.h"
#include "app/config/app_themes.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/utils/clock.h"
#include "app/utils/enums.h"
#include "app/data/offline_data_manager.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ConnectivityCubit;
class WritePipeline;
struct WriteOrder;
struct WriteResult;
class WriteAction;
class WriteFollowUps;
class CustomerDisplayService;
class DoublePrintProvider;
class LandiPrintService;
class OfflineSalesUploader;
class PosCartManager;
class PosCartNotifier;
class PosOfflineCashSaleCubit;
class ReceiptPrintService;
class SaleHistoryModel;
class UnsettledWriteChecker;
struct ReceiptTicketData;

// Everything the selling screen (SellProductsScreen) shows and every step of a sale works on:
// one state per screen, made and owned by the screen widget, shared by its layout, its dialogs,
// the sale and payment flow, scanning and its start-up and poll. Its values are private, each
// with one writer, and reached through the small objects below (the sale in progress, the
// payment, the catalogue view, the printers, the customer display, the last sale, the printer
// sheet) or the state's own methods; every change goes through setState(change), which applies
// it and asks for one redraw per event-loop turn, and does nothing once the screen (the owner)
// is gone. A coroutine of the screen checks that the
// state still exists after each co_await (QPointer) before it touches anything.
//
// The sale being made (what it was shown and is due, its customer, the amount handed over, the
// kind of sale, the texts of the payment and cart forms, the change to credit) is
// saleInProgress(), and where its payment stands is paymentProgress(): each value has one writer
// there, and amounts are amounts: a dialog reads what is typed and hands the sale a number.
//
// Application-wide values the screen reads and follows: the catalogue (PosCatalogue::products():
// every sellable product, sorted by lower-cased name) and the applied taxes (PosTaxes, for the
// totals and the "TaxeCodes" of a sale).
class SellProductsScreenState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultReceiptFooter = "MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !";
    // The time the backend gets to give a package's contents while a sale is being made; then
    // the package line is sent as it is.
    static constexpr std::chrono::milliseconds packageDetailsTimeLimit{10000};

    // The state of the screen owner, made its child, with the application-wide owners the screen
    // was handed. Waits and timers run on clock.
    SellProductsScreenState(QWidget* owner, const AppOwners& owners, Clock& clock = Clock::system());
    ~SellProductsScreenState() override;

    // True while the owner is shown; the "mounted" test of every step of the screen.
    bool mounted() const { return !m_owner.isNull(); }
    QWidget* owner() const { return m_owner; }
    const AppOwners& owners() const { return m_owners; }
    Clock& clock() const { return m_clock; }

    // Applies change (when given) and asks for a redraw, folded with the others of this turn;
    // does nothing once the owner is gone.
    void setState(const std::function<void()>& change = {});

    // The printers chosen on this screen (a change redraws the screen).
    SellPrinterChoice& printers() { return m_printers; }
    // What the customer is shown on the pole display.
    SellCustomerDisplay& customerDisplay() { return m_customerDisplay; }
    // What the catalogue side shows: mode, category chips, page, search.
    SellCatalogueView& catalogueView() { return m_catalogueView; }
    const SellCatalogueView& catalogueView() const { return m_catalogueView; }
    // The sale being made: its customer and what the payment dialogs leave for it.
    SellSaleInProgress& saleInProgress() { return m_saleInProgress; }
    const SellSaleInProgress& saleInProgress() const { return m_saleInProgress; }
    // Where the payment stands: a sale or a balance payment on its way, the dialog shown, a push
    // awaited, the taxes waited for.
    SellPaymentProgress& paymentProgress() { return m_paymentProgress; }
    const SellPaymentProgress& paymentProgress() const { return m_paymentProgress; }
    // The last recorded sale (its answer and receipt) and the sale awaiting its payment.
    SellLastSale& lastSale() { return m_lastSale; }
    const SellLastSale& lastSale() const { return m_lastSale; }
    // Whether the printer sheet is shown after a sale and whether its print of that sale runs.
    SellPrinterSheetState& printerSheet() { return m_printerSheet; }
    const SellPrinterSheetState& printerSheet() const { return m_printerSheet; }
    // The screen's header was laid out once (start-up).
    bool headerShown() const { return m_headerShown; }
    void markHeaderShown() { m_headerShown = true; }
    // The save dialog asks for the focus on its cart-name field; cleared once it took it.
    bool cartNameFocusRequested() const { return m_cartNameFocusRequested; }
    void setCartNameFocusRequested(bool on) { m_cartNameFocusRequested = on; }
    // The total of the last proforma printed, from the cart printed (the proforma print alone sets it).
    qint64 proformaTotal() const { return m_proformaTotal; }
    void setProformaTotal(qint64 total) { m_proformaTotal = total; }

    // ---- the carts, the devices and the widgets the state works with ---------------------------
    // The application-wide cart manager the screen sells from, given once by the screen (none:
    // no cart); onChange runs on each of its changes while the screen follows it.
    void followCarts(PosCartManager* manager, std::function<void()> onChange = {});
    PosCartManager* cartManager() const;
    // The screen leaves: the manager (shared, it outlives the screen) is no longer listened to.
    void stopFollowingCarts();
    // The terminal's built-in printer.
    LandiPrintService& landiPrintService() const { return m_landiPrintService; }
    // The widgets the layout made for the search field and the category chip row, set once
    // when it builds them; a handle whose widget is gone does nothing.
    void bindSearchField(QWidget* field) { m_searchFocus.widget = field; }
    const FocusNode& searchFocus() const { return m_searchFocus; }
    void bindChipRow(QAbstractScrollArea* row) { m_chipScroll.view = row; }
    const ScrollController& chipScroll() const { return m_chipScroll; }
    // The open payment dialog's form: the dialog gives how it validates; true when every field
    // is valid (and the errors are shown), or when no dialog gave one.
    void setPaymentFormValidation(std::function<bool()> validate) { m_paymentFormKey.validate = std::move(validate); }
    bool validatePaymentForm() const { return m_paymentFormKey.currentValidate(); }
    // The line printed at the foot of the receipts, as last read (the start-up's read sets it).
    const QString& receiptFooter() const { return m_receiptFooter; }
    void setReceiptFooter(const QString& footer) { m_receiptFooter = footer; }

    // No product known yet while a catalogue load waits: spinner.
    bool isLoading() const { return m_loading; }
    // The refresh button's reload of the catalogue runs.
    bool isRefreshing() const { return m_refreshing; }
    // What the seller was shown for the sale being made (saleInProgress()); a sale is sent only
    // with it (see _takeSaleAsShown).
    using ShownSale = SellSaleInProgress::ShownSale;

    // ---- catalogue loading ------------------------------------------------------------------
    // Each loader shows its cached copy first, then replaces it by the backend's answer. A reply
    // of an unexpected shape or with elements that do not read, a failure or no network keeps
    // what is shown and cached; a products load that ends so tells the seller. Started together
    // and not awaited; the last answer wins.
    // tellFailure: a products load that ends without a catalogue tells the seller (not when it is
    // read again by itself, the backend answering again: the first failure was told).
    QCoro::Task<> _getAllProducts(bool tellFailure = true);
    QCoro::Task<> _getAllPackages();
    QCoro::Task<> _getAllCategories();
    QCoro::Task<> _getAllServicePackages(); // no cache
    QCoro::Task<> _getTaxes();              // the kept list first, then a read (PosTaxes)
    QCoro::Task<> _getActiveProviders();    // no cache; none on failure
    // The refresh button of the title bar: back to the start of a sale (the all-products chip,
    // which lists the catalogue at once, no customer, search, last or pending sale, normal sale,
    // both catalogue modes off, the active cart emptied without touching a loaded saved cart),
    // then the catalogue loads again (isRefreshing() meanwhile; a refresh asked for then does
    // nothing); the operators only while they are missing; the taxes unless the backend has
    // just given them.
    void _onRefresh();

    // ---- taxes and amounts shown -------------------------------------------------------------
    // Records what the seller is shown for the cart's sale (saleInProgress().showSale); false, with
    // nothing recorded, while no tax list is known.
    bool _showSale(const PosCartNotifier& cart);
    // Waits for a tax list while none is known (paymentProgress().waitingForTaxes() meanwhile, the seller told so);
    // true once one is known. A read that failed earlier is tried again first.
    QCoro::Task<bool> _waitForTaxes();
    // What may have changed or failed is read again: the taxes unless the backend has just given
    // them, the payment operators while none are known, the catalogue lists whose last read
    // failed. The backend answering again and each sale do it.
    void _readAgainWhatFailed();
    // Before a sale is sent: the taxes of the moment (PosTaxes::readUnlessFresh), waited for at
    // most taxesOfTheMomentLimit; offline, or past the limit, the list known goes.
    QCoro::Task<> _readTaxesOfTheMoment();
    static constexpr std::chrono::milliseconds taxesOfTheMomentLimit{3000};
    // The total these cart lines come to with the applied taxes, when it is not the shown sale's
    // (their subtotal or the taxes changed since it was shown, or none was shown); none while the
    // shown sale holds. With no tax list known, the subtotal.
    std::optional<double> _totalChangedSinceShown(const std::vector<SaleProduct>& cartLines) const;
    // The shown sale, taken (it serves one sale), when it still holds for these cart lines: their
    // subtotal is the one shown and the applied taxes are still the ones its total was shown
    // with. Otherwise none: the seller is told the new total to confirm, and nothing is sent.
    std::optional<ShownSale> _takeSaleAsShown(const std::vector<SaleProduct>& cartLines);
    // The shown sale no longer holds: it is dropped and the seller told the new total.
    void _tellTotalChanged(double total);
    // The backend's record of a sale against what the seller was shown (shownTotal) and what the
    // sale carried: a recorded total other than the one shown is told at once, and a remainder
    // the seller did not leave on purpose is offered for payment (the next-payment dialog) unless
    // offerRemainder is false (the caller offers it). True when it was told (the sale's own
    // success message is then not shown).
    bool _tellRecordedTotal(double shownTotal, double carried, const SaleHistoryModel& recorded, const QString& salesId,
                            bool offerRemainder = true);
    // The queued sales the uploader confirms (made on this screen, or queued before a restart)
    // are held against what their seller was shown (_tellRecordedTotal), from now on and for
    // those confirmed before any screen followed them.
    void followUploads();

    // ---- sale request lines -----------------------------------------------------------------
    // The request lines ("SalesProducts") of the cart's lines: a package becomes its contents,
    // priced in proportion to their selling prices so that one package adds up to its price;
    // lines of the same product, unit price and deposit flag are merged. The cart is unchanged.
    QCoro::Task<std::vector<SaleProduct>> _buildSalesProductsForApi(std::vector<SaleProduct> lines);
    // The contents of a package line: from the screen's memory, the offline copy, or the backend
    // (at most packageDetailsTimeLimit; a found package is kept in memory and offline). None for
    // a catalogue or service-package line, or a package that cannot be found.
    QCoro::Task<std::optional<PackageDetails>> _resolvePackageDetailsForSale(SaleProduct line);

    // ---- sale completion ------------------------------------------------------------------
    // The application-wide parts a sale is recorded with. An unset part is taken from the owners
    // the state was handed (the uploader: the shared one), the receipt service and today's list
    // from the process.
    struct SaleParts {
        PosOfflineCashSaleCubit* queue = nullptr;
        ConnectivityCubit* connectivity = nullptr;
        OfflineSalesUploader* uploader = nullptr;
        DoublePrintProvider* doublePrint = nullptr;
        ReceiptPrintService* receipts = nullptr;
        UnsettledWrites* record = nullptr;         // none: the process's record of unsettled writes
        UnsettledWriteChecker* checker = nullptr;  // none: the process's checker
    };
    void setSaleParts(SaleParts parts) { m_saleParts = parts; }

    // The outer guard of a sale sent to the backend (the request itself gives up sooner); it
    // ends as the request's own limit does: the sale may have been recorded.
    static constexpr std::chrono::milliseconds saleGuardLimit{45000};
    // The welcome frame follows the thank-you frame on the customer display after this.
    static constexpr std::chrono::milliseconds welcomeDelay = SellCustomerDisplay::welcomeDelay;
    static constexpr const char* cashierOfflineMessage = "Connexion requise en mode caissier. Vente non enregistrée.";
    static constexpr const char* noPrinterMessage =
        "Aucune imprimante Windows configurée. Configurez-en une avant impression.";
    // That notice in the active language, naming the system the program runs on (the words
    // above on Windows). A sale without a printer is no fault: the printer sheet offered after it
    // carries this line; no message follows the sale.
    static QString noPrinterText();

    // Records the active cart as one sale (type "01" operator push, "03" paid at the counter,
    // "04" loyalty card): a "03" outside a multi-payment sale by anyone but a cashier-mode seller
    // is kept in the offline queue first and uploaded later; the others go to the backend now.
    // Recorded: the cart is emptied, the selection reset, the customer thanked and the receipt
    // printed in the background. Not recorded: a red message, the cart and selection kept. A sale
    // sent at once goes through the record of unsettled writes (see cart_sale_write.h): its reply
    // lost, it stays unknown, the cart kept and not sold again, until a look-up finds it (then it
    // is shown as done, wherever it was found) or the settle time has passed. Nothing is sold once
    // the register state followed holds no open session.
    // payment: the mobile-money page's record; none sends an empty one.
    QCoro::Task<> _makeSale(QString typeCode, QString method = QStringLiteral("Cash"),
                            std::optional<DirectPaymentModel> payment = std::nullopt,
                            QString paymentRef = QString());
    // Before a new cart's sale: this cart's earlier sale whose outcome is unknown is looked up at
    // once (found: it is finished as that sale, shown as done, and nothing is sent; still unknown:
    // the seller is told until when it is checked, and nothing is sent); another cart's sale still
    // unknown needs the seller's knowing confirmation (the default keeps the cart). True when the
    // active cart may be sold.
    QCoro::Task<bool> _mayStartSale();
    // The record of unsettled writes the screen's sales go through, followed from the first call
    // on: a sale settled elsewhere (the background checker, after a restart) is shown here.
    UnsettledWrites& unsettledRecord();
    // What follows a sale or a balance payment found done by a look-up (kept in the record).
    WriteFollowUps& saleFollowUps();
    void showFoundSale(const UnsettledWrites::FollowUp& followUp);
    void showFoundPayment(const UnsettledWrites::FollowUp& followUp);
    // A saved cart holding the lines of a sale being checked is marked with it (a sale found
    // done takes it out of the saved carts, one found not recorded unmarks it).
    void markSavedCartOfUnsettledSale(const QString& savedCartId);
    // The sale recorded as unknown on the active cart's lines, if any (the Sell button says so).
    std::optional<UnsettledWrite> _unsettledSaleOfActiveCart();
    // Outside the automatic mode, the register's owner holds no open session (another screen or
    // till closed it): nothing may be sold.
    bool registerClosedForSale() const;
    static constexpr const char* registerClosedMessage =
        "La caisse a été fermée : la vente n'est pas enregistrée. Ouvrez une session pour vendre.";
    // First name, a blank and name, trimmed; none when blank or no customer.
    static std::optional<QString> _buildCustomerDisplayName(const std::optional<CustomerModel>& customer);
    // "status of the last payment|isFullyPaid|remainingAmount", "null" without a sale.
    static QString _saleStatusSignature(const std::optional<SaleHistoryModel>& sale);

    // A multi-payment sale with a remainder continues through method (the multi-payment dialog,
    // given once by the screen): the remaining amount and the sale's id. Not waited for; nothing
    // happens while none was given.
    void setMultiPaymentMethod(std::function<void(double remaining, QString salesId)> method)
    {
        m_multiPaymentMethod = std::move(method);
    }
    void continueMultiPayment(double remaining, const QString& salesId) const
    {
        if (m_multiPaymentMethod)
            m_multiPaymentMethod(remaining, salesId);
    }

    // The message over the screen, also announced by messageShown.
    void tell(const QString& text, MessageKind kind);
    bool isOnline() const;

    // ---- change credited to a loyalty card ----------------------------------------------------
    // The change the payment dialog chose to credit to a loyalty card (saleInProgress()).
    using PendingChangeCredit = SellSaleInProgress::PendingChangeCredit;
    // Sends the pending credit (then forgets it): a success is kept for the receipt (the points
    // added); a failure tells the seller to hand the change back.
    QCoro::Task<> _creditPendingChange();
    // ---- balance payments of a multi-payment sale -------------------------------------------
    static constexpr const char* serverTooSlowMessage = "Le serveur met trop de temps a repondre. Reessayez.";
    // One further payment towards the recorded sale salesId: the amount handed over, lowered to
    // the sale's known remainder (remaining, when the caller knows it, else the screen's record
    // of the sale). A remainder left: a partial receipt (nothing for a "01" push, which stays
    // pending) and the multi-payment dialog again; nothing left: the final receipt. A payment
    // left without an answer is looked up on the sale before anything is asked again.
    QCoro::Task<> _makePayment(QString salesId, QString typeCode, QString method = QStringLiteral("Cash"),
                               std::optional<DirectPaymentModel> payment = std::nullopt, QString paymentRef = QString(),
                               std::optional<double> remaining = std::nullopt);

    // ---- printer start-up, poll and the printer sheet ----------------------------------------
    // How the screen offers the printer set-up wizard when no printer is configured, given once
    // by the screen; the background receipt of a sale waits for it before it looks for a
    // printer. None given: nothing is offered.
    void setPrinterSetupOffer(std::function<QCoro::Task<>()> offer) { m_offerPrinterSetupIfNeeded = std::move(offer); }
    // One upload run of the queued offline sales (the shared uploader); nothing without a queue.
    QCoro::Task<> uploadQueuedSales();
    // The receipt service and double-printing setting that this screen's sales print with.
    ReceiptPrintService& saleReceipts() const { return receiptService(); }
    bool doublePrintOn() const;

signals:
    // Redraw the screen from the state (at most once per event-loop turn).
    void redraw();
    // A short message was shown to the seller.
    void messageShown(const QString& text, MessageKind kind);
    // The background receipt of a sale ended (printed: it reached a printer).
    void saleReceiptFinished(bool printed);

private:
    // The refresh's reload of the four catalogue lists, isRefreshing() until all have ended.
    // tellFailure: as _getAllProducts.
    QCoro::Task<> reloadCatalogue(bool tellFailure = true);
    // Loaders that found no cached copy and still wait for the backend; the spinner shows while
    // there are some and no product is known.
    void beginWaitingLoader();
    void endWaitingLoader();
    void updateLoading();

    PosOfflineCashSaleCubit* saleQueue() const;
    DoublePrintProvider* doublePrintHolder() const;
    ReceiptPrintService& receiptService() const;
    ConnectivityCubit* saleConnectivity() const;
    // The uploader of the queued sales (the parts', else the shared one); none without a queue.
    OfflineSalesUploader* saleUploader() const;
    UnsettledWriteChecker& unsettledChecker() const;
    // The pipeline the screen's sales go through (over the parts' record and checker when given).
    WritePipeline& salePipeline();
    // Sends a sale, a balance payment or a change credit of this screen through its write (over
    // salePipeline); found by its own look-ups, the write's follow-up is the caller's to show
    // (taken out of the record).
    QCoro::Task<WriteResult> sendOwnWrite(WriteOrder order);
    // The screen's writes, following every write of the record (made with unsettledRecord).
    WriteAction& saleWrite();
    // A write of the record settled elsewhere. A sale: no longer sold over; found not recorded, its
    // saved cart is no longer marked (found done, it is shown through its follow-up: showFoundSale).
    // A balance payment of this screen found not recorded: the rest of the sale is offered again.
    void onSaleSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record);
    // The rest of the multi-payment sale salesId is offered again (a payment towards it ended
    // without being recorded): the multi-payment dialog, for what the screen knows is left.
    void offerRestOfSale(const QString& salesId, std::optional<double> owed);
    // Tells the seller and ends the sale's busy state when the register is closed (registerClosedForSale).
    bool refusedForClosedRegister();
    // Whether the seller, told that another cart's sale may have been recorded, sells this one.
    QCoro::Task<bool> confirmSellingAgain(UnsettledWrite earlier);
    // What a recorded sale was made of, for the steps that follow its recording.
    struct SoldSale {
        TransactionResponseModel answer;
        QString typeCode;
        PosSaleType saleType = PosSaleType::normal;
        CreateTransactionModel request; // with the cart's lines, for the receipt
        std::vector<SaleProduct> cartLines;
        QString cartId;
        QPointer<PosCartNotifier> cart; // the cart sold; none: the active one while it holds cartLines
        double cartTotal = 0;
        std::optional<double> amountGiven; // none: nothing handed over was typed
        std::optional<CustomerModel> customer;
        QString customerName; // typed or kept; empty: none
        bool queued = false;
        bool doublePrint = false;
        QString receiptFooter;
        // Found after the sale's own steps had ended: the screen's selection is the next
        // customer's and stays; the change was credited by whoever found it.
        bool late = false;
    };
    // The sale is recorded: told, its balance asked for (multi-payment), its lines out of the
    // cart, the selection reset, the customer thanked, the queue uploaded and the receipt printed.
    QCoro::Task<> finishRecordedSale(SoldSale sale);
    // Prints this sale's receipt (and its copy) unless the user may not print.
    QCoro::Task<> printSaleReceipt(ReceiptTicketData data, bool doublePrint);
    // The receipt of a balance payment: partial (no copy, failures only logged) or final (the
    // copy on the built-in printer; on the other path, today's cache after the print).
    // amountGiven: the amount handed over; none: the amount paid.
    QCoro::Task<> printBalanceReceipt(TransactionResponseModel answer, CreateTransactionModel request, double remaining,
                                      bool final, QString salesId, std::optional<double> amountGiven);
    // A balance payment is recorded: told, then the rest of the sale asked for with a partial
    // receipt, or the final receipt (a "01" push waits for its payment), as after an answer.
    QCoro::Task<> followPayment(TransactionResponseModel answer, CreateTransactionModel request, std::optional<double> owed,
                                std::optional<double> amountGiven);
    // The answer of a payment found by a look-up: the sale as read then. None when it does not read.
    static std::optional<TransactionResponseModel> foundPaymentAnswer(const QString& salesId, const rec::Json& sale);

    QPointer<PosCartManager> m_cartManager;
    QMetaObject::Connection m_cartListener; // on m_cartManager's changed(); removed with the state
    LandiPrintService& m_landiPrintService;
    FormKey m_paymentFormKey;
    FocusNode m_searchFocus;
    ScrollController m_chipScroll;
    QString m_receiptFooter = QString::fromUtf8(defaultReceiptFooter);
    OfflineDataManager m_offlineData;
    std::function<void(double remaining, QString salesId)> m_multiPaymentMethod;
    std::function<QCoro::Task<>()> m_offerPrinterSetupIfNeeded;
    // The sales of other carts the seller chose knowingly to sell over (by the record's id), for
    // the cart being sold.
    std::set<qint64> m_confirmedOverSales;
    // The seller chose to serve this cart while an earlier sale of the same products is being
    // checked: the next sale goes beside it.
    bool m_sellAlongsideUnsettled = false;
    SaleParts m_saleParts;
    bool m_followsRecord = false;
    std::unique_ptr<WritePipeline> m_ownPipeline;
    QPointer<WriteFollowUps> m_followUps; // made with the record's first use (unsettledRecord)
    QPointer<WriteAction> m_saleWrite;    // likewise
    QPointer<QWidget> m_owner;
    AppOwners m_owners;
    Clock& m_clock;
    SellPrinterChoice m_printers;
    SellCustomerDisplay m_customerDisplay;
    SellCatalogueView m_catalogueView;
    SellSaleInProgress m_saleInProgress;
    SellPaymentProgress m_paymentProgress;
    SellLastSale m_lastSale;
    SellPrinterSheetState m_printerSheet;
    bool m_headerShown = false;
    bool m_cartNameFocusRequested = false;
    qint64 m_proformaTotal = 0;
    bool m_redrawPending = false;
    int m_waitingLoaders = 0;
    bool m_loading = false;
    bool m_refreshing = false;
    int m_providerReads = 0; // reads of the payment operators on their way
    // The catalogue lists whose last read failed, read again when the backend answers again.
    bool m_catalogueReadFailed = false;
    bool m_followsUploads = false;
};
