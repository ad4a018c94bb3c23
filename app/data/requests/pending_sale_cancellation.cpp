/*
 * Turns the three-way answer of the send into an outcome: an engaged true or false settles it
 * without a second request, while an empty optional starts the look-up, which alone uses clock and
 * alive.
 */
#include "app/data/requests/pending_sale_cancellation.h"

#include "app/data/requests/api_requests.h"

QCoro::Task<WriteOutcome> cancelPendingSaleOrLookItUp(QString saleId, Clock& clock, std::function<bool()> alive)
{
    const std::optional<bool> answer = co_await ApiRequests::sendCancelPendingSale(saleId);
    if (answer)
        co_return *answer ? WriteOutcome::done : WriteOutcome::notDone;
    // Named callables: GCC 12 mishandles a lambda made inside a co_await expression.
    auto lookUp = [saleId] { return ApiRequests::lookUpPendingSaleCancellation(saleId); };
    const WriteLookUp<SaleHistoryModel> held =
        co_await lookUpWrite<SaleHistoryModel>(lookUp, WriteLookUpPauses::standard(), clock, alive);
    co_return held.outcome;
}
