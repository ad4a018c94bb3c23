/*
 * Completes a sale after it is first shown: looks up its lines and payments, its tax, the active
 * providers and the preferred Bluetooth printer. start() launches these coroutines without
 * awaiting them; they interleave on the shared _transaction and _receiptProducts, and announce
 * results through changed(). The object can be destroyed during an await, so each coroutine keeps
 * a QPointer to it and checks that before touching members again. m_revision tells a running line
 * look-up that the sale was replaced meanwhile.
 */
#include "app/presentation/screens/sale_details/sale_details_startup.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/others_requests.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/state/country_list.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"

#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

// Each wait precedes the attempt of the same index and is not cumulative: the fourth attempt
// starts at least 0 + 800 + 1800 + 3000 = 5600 ms after the first, plus the time the requests
// take.
const std::chrono::milliseconds SaleDetailsStartup::kHydrationWaits[kHydrationAttempts] = {0ms, 800ms, 1800ms, 3000ms};

namespace {

// The trimmed reference and ticket of a sale, without empty texts, each once.
QStringList referenceProbes(const SaleHistoryModel& sale)
{
    QStringList probes;
    // The reference comes first, so it is searched before the ticket. With both texts blank the
    // list is empty and no reference search runs.
    for (const QString& text : {sale.reference.trimmed(), sale.referenceTicket.trimmed()}) {
        if (!text.isEmpty() && !probes.contains(text))
            probes << text;
    }
    return probes;
}

// Decides when the look-up may stop retrying. Having lines is not enough: a sale for which
// allTxZero holds is asked for again.
bool isComplete(const SaleHistoryModel& sale)
{
    return !sale.salesProducts.empty() && !allTxZero(sale);
}

// Whether a sale found by a reference search is the one shown: it carries the probe as its
// reference or ticket, or the shown sale's id. A search may answer with another sale.
bool isShownSale(const SaleHistoryModel& found, const QString& probe, const QString& shownId)
{
    // The id counts only when the shown sale has one; otherwise two empty ids would match and
    // accept an unrelated sale.
    return found.reference.trimmed() == probe || found.referenceTicket.trimmed() == probe
           || (!shownId.isEmpty() && found.saleId.trimmed() == shownId);
}

// Accepts the reply on its own reference or sale id, or else on those of the sale detail nested in
// it.
bool isShownSale(const TransactionResponseModel& found, const QString& probe, const QString& shownId)
{
    return found.reference.value_or(QString()).trimmed() == probe
           || (!shownId.isEmpty() && found.salesId.trimmed() == shownId)
           || (found.saleHistoryDetail && isShownSale(*found.saleHistoryDetail, probe, shownId));
}

} // namespace

SaleDetailsStartup::SaleDetailsStartup(SaleHistoryModel sale, Clock& clock,
                                       std::shared_ptr<platform::BluetoothPrinterConnector> connector, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_connector(connector ? std::move(connector) : platform::sharedBluetoothPrinterConnector())
    , _transaction(std::move(sale))
{
}

SaleDetailsStartup::~SaleDetailsStartup()
{
    // The connector is shared and may outlive this object, while the connected lambda captures
    // this; the link is cut while the members still exist.
    QObject::disconnect(_subscription);
}

void SaleDetailsStartup::start()
{
    QPointer<SaleDetailsStartup> self(this);
    // Deferred to the event loop, so the look-ups start after start() has returned. A coroutine
    // runs at once up to its first suspension and may emit changed(), hence the check of self
    // before each call.
    QTimer::singleShot(0, this, [self] {
        if (self)
            unawaited(self->_initBluetooth());
        if (self)
            unawaited(self->_hydrateSaleProductsIfMissing());
        if (self)
            unawaited(self->_hydrateTaxesIfMissing());
    });
    fillReceiptProducts();
    unawaited(CountryList::instance().load());
    unawaited(_getActiveProviders());
}

void SaleDetailsStartup::replaceTransaction(SaleHistoryModel sale)
{
    // Marks any line look-up already running as older than this sale; applyHydrated compares the
    // number.
    ++m_revision;
    _transaction = std::move(sale);
    fillReceiptProducts();
    emit changed();
}

void SaleDetailsStartup::fillReceiptProducts()
{
    _receiptProducts.clear();
    for (const SoldProductModel& line : _transaction.salesProducts)
        _receiptProducts.push_back(receiptLineOf(line));
}

// productAmount receives the unit price, not the line total: 3 pieces sold at 500 give quantity 3
// and productAmount 500.
SaleProduct SaleDetailsStartup::receiptLineOf(const SoldProductModel& line)
{
    SaleProduct product;
    product.productId = line.productId;
    product.name = line.productName;
    product.quantity = line.quantity;
    product.productAmount = line.sellingprice.toDouble();
    product.isFromPos = true;
    product.withConsigne = false;
    return product;
}

QCoro::Task<> SaleDetailsStartup::_getActiveProviders()
{
    QPointer<SaleDetailsStartup> self(this);
    auto providers = co_await OthersRequests::getActiveProviders();
    if (!self)
        co_return;
    // A list that could not be read keeps the one known.
    if (!providers)
        co_return;
    _activeProviders = std::move(providers);
    emit changed();
}

std::vector<SoldProductModel> SaleDetailsStartup::_effectiveProducts() const
{
    std::vector<SoldProductModel> lines;
    if (!_transaction.salesProducts.empty()) {
        // The sale's own lines take precedence, as copies carrying the effective unit price;
        // _transaction stays unchanged.
        for (const SoldProductModel& line : _transaction.salesProducts)
            lines.push_back(line.copyWith(effectiveUnitPriceFromSoldProduct(line)));
        return lines;
    }
    for (const SaleProduct& product : _receiptProducts) {
        SoldProductModel line;
        line.quantity = product.quantity;
        line.productAmount = product.productAmount;
        // A promotional price replaces the selling price only: 400 on an amount of 500 gives
        // sellingprice 400 and leaves productAmount at 500.
        line.sellingprice = product.promoPrice.value_or(product.productAmount);
        line.productId = product.productId;
        line.productName = product.name;
        line.promoRate = 0;
        lines.push_back(line);
    }
    return lines;
}

// Sums quantity times effective unit price: 2 at 500 and 1 at 250 give 1250. The tax look-up uses
// it as its base.
double SaleDetailsStartup::_productsSubTotal() const
{
    double total = 0.0;
    for (const SoldProductModel& line : _effectiveProducts())
        total += line.quantity.toDouble() * line.sellingprice.toDouble();
    return total;
}

// Goes through _effectiveProducts, so these lines carry effective prices, whereas _receiptProducts
// is filled from the plain selling price.
std::vector<SaleProduct> SaleDetailsStartup::_effectiveSaleProductsForReceipt() const
{
    std::vector<SaleProduct> products;
    for (const SoldProductModel& line : _effectiveProducts())
        products.push_back(receiptLineOf(line));
    return products;
}

// Makes one pass over the references, without retries. The first reply for this sale with a tax
// above zero wins; a zero tax moves on to the next reference.
QCoro::Task<> SaleDetailsStartup::_hydrateTaxesIfMissing()
{
    QPointer<SaleDetailsStartup> self(this);
    const QString shownId = _transaction.saleId.trimmed();
    for (const QString& probe : referenceProbes(_transaction)) {
        const auto reply = co_await SaleRequests::searchSaleByReference(probe);
        if (!self)
            co_return;
        if (!reply || !isShownSale(*reply, probe, shownId))
            continue;
        // The subtotal is computed after the reply, from the lines held at that moment.
        const double amount = extractTaxAmount(reply->taxes, _productsSubTotal());
        if (amount > 0) {
            _hydratedTaxAmount = amount;
            emit changed();
            co_return;
        }
    }
}

void SaleDetailsStartup::applyHydrated(const std::optional<SaleHistoryModel>& best, int startRevision)
{
    // Cleared before either branch, so the changed() that follows already shows the look-up as
    // ended.
    _isHydratingProducts = false;
    if (m_revision != startRevision) {
        // The sale was replaced meanwhile (a payment): the copy found is older than the one shown
        // and only lends its lines when the shown one has none.
        if (best && !best->salesProducts.empty() && _transaction.salesProducts.empty()) {
            _transaction.salesProducts = best->salesProducts;
            fillReceiptProducts();
        }
        emit changed();
        return;
    }
    // A sale found without lines is dropped and the shown one stays.
    if (best && !best->salesProducts.empty()) {
        _transaction = *best;
        _receiptProducts.clear();
        for (const SoldProductModel& line : best->salesProducts)
            _receiptProducts.push_back(receiptLineOf(line));
    }
    emit changed();
}

QCoro::Task<> SaleDetailsStartup::_hydrateSaleProductsIfMissing()
{
    QPointer<SaleDetailsStartup> self(this);
    // A reference into _transaction, valid only until the first suspension: replaceTransaction may
    // run during an await.
    const auto& payments = _transaction.beneficiaryTransactions;
    // The emptiness test matters because all_of is true for an empty list. Payments of 0 and 0
    // count as all zero, 0 and 500 do not.
    const bool allZero = !payments.empty()
                         && std::all_of(payments.begin(), payments.end(),
                                        [](const TransactionModel& payment) { return txAmount(payment) == 0; });
    // A sale with lines is still looked up when its payments are all zero. One with status
    // "OFFLINE" never is.
    if ((!_transaction.salesProducts.empty() && !allZero) || _transaction.statusCode == QLatin1String("OFFLINE"))
        co_return;
    if (allZero) {
        _isHydratingProducts = true;
        emit changed();
    }
    // Revision, references and id are taken together, after the signal above and before any await,
    // so they describe the same sale.
    const int startRevision = m_revision;
    const QStringList probes = referenceProbes(_transaction);
    const QString saleId = _transaction.saleId.trimmed();
    std::optional<SaleHistoryModel> best;
    // Keeps the first sale found, even without lines, and lets only one with lines replace it.
    // Returns true when the find is complete, which ends the search.
    const auto consider = [&best](const std::optional<SaleHistoryModel>& found) {
        if (found && (!best || !found->salesProducts.empty()))
            best = found;
        return found && isComplete(*found);
    };
    for (int attempt = 0; attempt < kHydrationAttempts; ++attempt) {
        if (kHydrationWaits[attempt].count() > 0)
            co_await m_clock.sleep(kHydrationWaits[attempt]);
        if (!self)
            co_return;
        // The id is tried before the references in each round; a complete answer skips them and
        // the remaining rounds.
        if (isValidServerSaleId(saleId)) {
            const auto found = co_await SaleRequests::getSaleById(saleId);
            if (!self)
                co_return;
            if (consider(found))
                break;
        }
        // Carries the inner loop's success outwards, since break leaves only that loop.
        bool done = false;
        for (const QString& probe : probes) {
            const auto reply = co_await SaleRequests::searchSaleByReference(probe);
            if (!self)
                co_return;
            std::optional<SaleHistoryModel> detail;
            if (reply && reply->saleHistoryDetail && isShownSale(*reply->saleHistoryDetail, probe, saleId))
                detail = reply->saleHistoryDetail;
            if (consider(detail)) {
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    // Also reached when every round failed, so the loading flag is always cleared while the object
    // lives; best may then be empty or incomplete.
    applyHydrated(best, startRevision);
}

QCoro::Task<> SaleDetailsStartup::_initBluetooth()
{
    QPointer<SaleDetailsStartup> self(this);
    try {
        // Subscribed before connecting, so a status change raised by the attempt below reaches
        // _isPrinterConnected.
        _subscription = QObject::connect(m_connector.get(), &platform::BluetoothPrinterConnector::statusChanged, this,
                                         [this](platform::BluetoothPrinterStatus status) {
                                             _isPrinterConnected = status == platform::BluetoothPrinterStatus::connected;
                                             emit changed();
                                         });
        // No temporary of class type inside a co_await expression: g++ 12 destroys such a
        // temporary twice when it is passed by value to the awaited coroutine.
        const std::optional<QString> saved = co_await BluetoothPrinterService::getPreferredPrinterAddress();
        const std::optional<QString> address = normalizeBluetoothAddress(saved);
        // Without a usable saved address no connection is tried, but the status subscription stays
        // active.
        if (!self || !address)
            co_return;
        qCInfo(appLog).noquote() << "Attempting auto-connect to saved printer: " + *address;
        const platform::BluetoothPrinterDevice device{QString(), *address};
        try {
            co_await m_connector->connect(device, false);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << QStringLiteral("Auto-connect failed: ") + QString::fromUtf8(error.what());
            co_return;
        }
        if (!self)
            co_return;
        const std::optional<QString> name = co_await BluetoothPrinterService::getPreferredPrinterName();
        if (!self)
            co_return;
        // Set only once the connection attempt has returned without an exception; a missing saved
        // name falls back to the generic text.
        _selectedPrinter = platform::BluetoothPrinterDevice{name.value_or(Texts::bluetoothPrinter()), *address};
        emit changed();
        qCInfo(appLog).noquote() << "Auto-connected to Bluetooth printer";
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Error in _initBluetooth: ") + QString::fromUtf8(error.what());
    }
}
