#include "app/data/unsettled_write_checker.h"

#include "app/data/requests/api_requests.h"
#include "app/data/requests/cash_in_look_up.h"
#include "app/data/requests/catalogue_creation_write.h"
#include "app/data/requests/order_action_look_up.h"
#include "app/data/requests/sale_payment_look_up.h"
#include "app/presentation/screens/account/payout_attempt.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/selling/change_credit_check.h"
#include "app/presentation/screens/selling/late_change_credit.h"
#include "app/presentation/screens/selling/offline_sales_uploader.h"
#include "app/presentation/screens/ticketing/ticket_sale_look_up.h"
#include "app/utils/clock.h"

#include <cmath>

namespace {

// A payment towards a recorded sale: by its line among those the sale did not hold before (see
// sale_payment_look_up.h); what it holds is the sale as read.
QCoro::Task<WriteLookUp<rec::Json>> lookUpSalePaymentWrite(UnsettledWrite write)
{
    const WriteLookUp<SaleHistoryModel> held = co_await lookUpSalePayment(SalePaymentSent::fromIdentity(write.identity));
    co_return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
}

// A stock supply is told by the product's stock alone (the backend keeps no list of supplies):
// found when the stock is what it was plus the quantity sent; anything else cannot tell, since
// sales move the stock too, so a supply is never taken as not made from the stock.
QCoro::Task<WriteLookUp<rec::Json>> lookUpStockSupply(UnsettledWrite write)
{
    const QString productId = QString::fromStdString(write.identity.value("productId", std::string()));
    const double before = write.identity.value("stockBefore", std::nan(""));
    const double quantity = write.identity.value("quantity", std::nan(""));
    const std::optional<std::vector<ProductModel>> products = co_await ApiRequests::getAllProducts();
    if (!products || productId.isEmpty() || std::isnan(before) || std::isnan(quantity))
        co_return WriteLookUp<rec::Json>::noAnswer();
    for (const ProductModel& product : *products) {
        if (product.productId != productId)
            continue;
        if (std::abs(product.quantity.toDouble() - (before + quantity)) < 1e-9)
            co_return WriteLookUp<rec::Json>::found(product.toMap());
        break;
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

// ---- cash-in and catalogue creations ----
// A cash-in: by what it sent, in the sale read again (see cash_in_look_up.h); what it holds is the
// sale as read.
QCoro::Task<WriteLookUp<rec::Json>> lookUpCashInWrite(UnsettledWrite write)
{
    const WriteLookUp<SaleHistoryModel> held = co_await lookUpCashIn(CashInSent::fromIdentity(write.identity));
    co_return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
}
// ---- end of cash-in and catalogue creations ----

} // namespace

// The look-up of each kind of write that moves money or goods, by what the write's identity
// holds (see unsettled_writes.h). A kind that sends writes registers its look-up here.
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker)
{
    checker.setLookUp(UnsettledKind::stockSupply, &lookUpStockSupply);
    checker.setLookUp(UnsettledKind::salePayment, &lookUpSalePaymentWrite);
    checker.setLookUp(UnsettledKind::changeCredit,
                      [](UnsettledWrite write) { return ChangeCreditCheck::lookUpWrite(write.identity, Clock::system()); });
    checker.setLookUp(UnsettledKind::offlineSale,
                      [](UnsettledWrite write) { return OfflineSalesUploader::lookUpQueuedSale(write.identity); });
    // Payouts, order actions and the register's writes.
    checker.setLookUp(UnsettledKind::payout, &lookUpRecordedPayout);
    checker.setLookUp(UnsettledKind::orderAction, &lookUpRecordedOrderAction);
    checker.setLookUp(UnsettledKind::registerOpen, &RegisterWrites::lookUpOpening);
    checker.setLookUp(UnsettledKind::registerClose, &RegisterWrites::lookUpClosing);
    checker.setLookUp(UnsettledKind::registerDeposit, &RegisterWrites::lookUpMovement);
    checker.setLookUp(UnsettledKind::registerWithdrawal, &RegisterWrites::lookUpMovement);
    checker.setLookUp(UnsettledKind::ticketSale, &TicketSaleLookUp::lookUpRecorded);

    // A new cart's sale sent at once, looked up by what credits the change it holds for a loyalty
    // card once the checker finds the sale recorded.
    (new LateChangeCredit(checker.record(), checker.clock(), &checker))->follow(checker);

    // Cash-in and catalogue creations.
    checker.setLookUp(UnsettledKind::cashIn, &lookUpCashInWrite);
    checker.setLookUp(UnsettledKind::productCreation,
                      [](UnsettledWrite write) { return CatalogueCreation::lookUp(CatalogueCreation::Sent::fromIdentity(write.kind, write.identity)); });
    checker.setLookUp(UnsettledKind::packageCreation,
                      [](UnsettledWrite write) { return CatalogueCreation::lookUp(CatalogueCreation::Sent::fromIdentity(write.kind, write.identity)); });
    checker.setLookUp(UnsettledKind::customerCreation,
                      [](UnsettledWrite write) { return CatalogueCreation::lookUp(CatalogueCreation::Sent::fromIdentity(write.kind, write.identity)); });
}
