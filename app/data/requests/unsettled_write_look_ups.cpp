#include "app/data/unsettled_write_checker.h"

#include "app/data/requests/sale_payment_look_up.h"
#include "app/presentation/screens/selling/change_credit_check.h"
#include "app/presentation/screens/selling/offline_sales_uploader.h"
#include "app/utils/clock.h"

namespace {

// A payment towards a recorded sale: by its line among those the sale did not hold before (see
// sale_payment_look_up.h); what it holds is the sale as read.
QCoro::Task<WriteLookUp<rec::Json>> lookUpSalePaymentWrite(UnsettledWrite write)
{
    const WriteLookUp<SaleHistoryModel> held = co_await lookUpSalePayment(SalePaymentSent::fromIdentity(write.identity));
    co_return WriteLookUp<rec::Json>{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
}

} // namespace

// The look-up of each kind of write that moves money or goods, by what the write's identity
// holds (see unsettled_writes.h). A kind that sends writes registers its look-up here.
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker)
{
    checker.setLookUp(UnsettledKind::salePayment, &lookUpSalePaymentWrite);
    checker.setLookUp(UnsettledKind::changeCredit,
                      [](UnsettledWrite write) { return ChangeCreditCheck::lookUpWrite(write.identity, Clock::system()); });
    checker.setLookUp(UnsettledKind::offlineSale,
                      [](UnsettledWrite write) { return OfflineSalesUploader::lookUpQueuedSale(write.identity); });
}
