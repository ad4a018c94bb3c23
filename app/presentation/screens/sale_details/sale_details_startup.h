#pragma once

#include "app/data/models/numeric_payment/operator_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/sold_product_model.h"
#include "platform/bluetooth_printer_connector.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class Clock;

// The start-up and data completion of the sale details screen: the screen creates one with its
// sale, calls start() once it is built, reads the fields below to draw itself, and redraws on
// changed(). Deleting it (with the screen) stops every task at its next wait and stops listening
// to the printer connector.
//
// start() does, in this order: schedules for the next turn of the event loop the printer
// auto-connection, the product hydration and the tax hydration (not awaited, interleaved); loads
// the country list once and the active payment providers (not awaited).
//
// Product hydration runs for a sale that is not "OFFLINE" and either has no product lines or only
// zero-amount payment lines: up to four attempts, 0 / 800 / 1800 / 3000 ms apart on the clock,
// each by sale id (when it is a server id) then by reference and ticket, stopping at the first
// sale with lines and a non-zero payment.
class SaleDetailsStartup : public QObject {
    Q_OBJECT
public:
    static constexpr int kHydrationAttempts = 4;
    static const std::chrono::milliseconds kHydrationWaits[kHydrationAttempts];

    // The clock paces the hydration attempts; the connector is the printer manager's
    // (platform::sharedBluetoothPrinterConnector() when none is given).
    SaleDetailsStartup(SaleHistoryModel sale, Clock& clock,
                       std::shared_ptr<platform::BluetoothPrinterConnector> connector = {}, QObject* parent = nullptr);
    ~SaleDetailsStartup() override;

    void start();
    // Puts sale in place of the one shown (a sale edited elsewhere) and tells changed().
    void replaceTransaction(SaleHistoryModel sale);

    // The sale shown: the screen's sale, replaced by a complete copy after hydration.
    const SaleHistoryModel& transaction() const { return _transaction; }
    // The sale's lines as receipt lines.
    const std::vector<SaleProduct>& receiptProducts() const { return _receiptProducts; }
    std::optional<double> hydratedTaxAmount() const { return _hydratedTaxAmount; }
    bool isHydratingProducts() const { return _isHydratingProducts; }
    const std::optional<std::vector<OperatorModel>>& activeProviders() const { return _activeProviders; }
    bool isPrinterConnected() const { return _isPrinterConnected; }
    const std::optional<platform::BluetoothPrinterDevice>& selectedPrinter() const { return _selectedPrinter; }

    // The operations the screen awaits or calls itself (the tax hydration before printing).
    QCoro::Task<> _hydrateTaxesIfMissing();
    QCoro::Task<> _hydrateSaleProductsIfMissing();
    QCoro::Task<> _initBluetooth();
    QCoro::Task<> _getActiveProviders();

    // The lines at their effective unit price: the sale's own, else the receipt lines.
    std::vector<SoldProductModel> _effectiveProducts() const;
    double _productsSubTotal() const;
    // The lines to print or to resend with a payment, each at its effective unit price.
    std::vector<SaleProduct> _effectiveSaleProductsForReceipt() const;
    // A sold line as a receipt line (its selling price as the unit amount).
    static SaleProduct receiptLineOf(const SoldProductModel& line);

signals:
    void changed();

private:
    // The receipt lines from the sale's own lines.
    void fillReceiptProducts();
    // Ends the product hydration: takes best when it has lines, unless the sale was replaced
    // since the hydration started (then best only fills lines the sale lacks).
    void applyHydrated(const std::optional<SaleHistoryModel>& best, int startRevision);

    Clock& m_clock;
    std::shared_ptr<platform::BluetoothPrinterConnector> m_connector;
    QMetaObject::Connection _subscription;

    SaleHistoryModel _transaction;
    int m_revision = 0; // bumped by each replaceTransaction
    std::vector<SaleProduct> _receiptProducts;
    std::optional<double> _hydratedTaxAmount;
    bool _isHydratingProducts = false;
    std::optional<std::vector<OperatorModel>> _activeProviders;
    bool _isPrinterConnected = false;
    std::optional<platform::BluetoothPrinterDevice> _selectedPrinter;
};
