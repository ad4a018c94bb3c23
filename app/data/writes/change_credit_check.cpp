/*
 * Tells from a loyalty card's balance whether a credit whose reply was lost was applied, and
 * describes that credit for the write pipeline. The evidence is a pair of readings: balanceNow
 * supplies the first through the kind's readBefore, cardBalance takes the second during the
 * look-up, and lookUp compares the movement with the amount. lookUpWrite unpacks a stored identity
 * for lookUp and wraps its answer as JSON. A missing reading makes the answer unknown, not absent,
 * since absent would claim the credit never landed.
 */
#include "app/data/writes/change_credit_check.h"

#include "app/data/requests/customer_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/time_limit.h"

#include <cmath>

namespace {

// How long reading a card's balance may hold the end of a sale.
constexpr std::chrono::milliseconds kCardBalanceTimeLimit{5000};
// Half a cent: sums of doubles need not be exact, while a difference of a whole cent still counts
// as a movement.
constexpr double kCardBalanceTolerance = 0.005;

} // namespace

namespace ChangeCreditCheck {

QString target(const QString& cardReference)
{
    return QStringLiteral("changeCredit:") + cardReference.trimmed();
}

rec::Json identity(const QString& cardReference, double amount, std::optional<double> before)
{
    rec::Json identity{{"card", rec::toStd(cardReference.trimmed())}, {"amount", amount}};
    // The key is left out when the balance is unknown, and lookUpWrite then finds no
    // "balanceBefore" to fall back on.
    if (before)
        identity["balanceBefore"] = *before;
    return identity;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpWrite(rec::Json identity, Clock& clock)
{
    if (!identity.is_object() || !identity.contains("amount") || !identity["amount"].is_number())
        co_return WriteLookUp<rec::Json>::noAnswer();
    std::optional<double> before;
    // The pipeline's "before" has the shape balanceNow returns, an object with a numeric
    // "balance"; anything else falls through to "balanceBefore".
    if (const auto read = identity.find("before"); read != identity.end() && read->is_object() && read->contains("balance")
                                                   && (*read)["balance"].is_number())
        before = (*read)["balance"].get<double>();
    else if (identity.contains("balanceBefore") && identity["balanceBefore"].is_number())
        before = identity["balanceBefore"].get<double>();
    const WriteLookUp<double> landed =
        co_await lookUp(rec::anyTextOr(rec::at(identity, "card")), identity["amount"].get<double>(), before, clock);
    co_return WriteLookUp<rec::Json>{landed.outcome, landed.record ? std::optional<rec::Json>(rec::Json(*landed.record)) : std::nullopt};
}

// The reference is taken by value because the coroutine outlives the call's temporaries; the clock
// is not copied and must last until the task ends.
QCoro::Task<std::optional<double>> cardBalance(QString cardReference, Clock& clock)
{
    const QString reference = cardReference.trimmed();
    if (reference.isEmpty())
        co_return std::nullopt;
    // Two layers of absence: the outer optional is empty when the time limit passed, the inner one
    // when the search got no answer.
    const std::optional<std::optional<std::vector<CustomerModel>>> found =
        co_await withTimeLimit(CustomerRequests::searchCustomerByPhoneOrLoyaltyCard(reference), kCardBalanceTimeLimit, clock);
    if (!found || !*found)
        co_return std::nullopt;
    for (const CustomerModel& customer : **found) {
        for (const LoyaltyCardAssignment& holding : customer.loyaltyCardAssignment) {
            // A customer found may hold several cards, so the reference is matched again on each.
            // A balance that is not finite could not be compared, so it is passed over.
            if (holding.loyaltycard.reference.trimmed() == reference && std::isfinite(holding.balance))
                co_return holding.balance;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<WriteLookUp<double>> lookUp(QString cardReference, double amount, std::optional<double> before,
                                        Clock& clock)
{
    if (!before)
        co_return WriteLookUp<double>::noAnswer();
    const std::optional<double> now = co_await cardBalance(cardReference, clock);
    if (!now)
        co_return WriteLookUp<double>::noAnswer();
    // With 12.00 before and an amount of 3.50, a balance of 15.50 is found, 12.00 is absent, and
    // 14.00 fits neither test and stays unknown.
    if (std::abs(*now - (*before + amount)) <= kCardBalanceTolerance)
        co_return WriteLookUp<double>::found(*now);
    if (std::abs(*now - *before) <= kCardBalanceTolerance)
        co_return WriteLookUp<double>::absent();
    co_return WriteLookUp<double>::noAnswer();
}

} // namespace ChangeCreditCheck

namespace ChangeCreditWrite {

namespace {

QCoro::Task<std::optional<rec::Json>> balanceNow(rec::Json identity)
{
    const std::optional<double> balance = co_await ChangeCreditCheck::cardBalance(rec::anyTextOr(rec::at(identity, "card")), Clock::system());
    if (!balance)
        co_return std::nullopt;
    // lookUpWrite reads this same "balance" key back, so the two must change together.
    co_return rec::Json{{"balance", *balance}};
}

} // namespace

WriteOrder order(const QString& cardReference, double amount)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(ChangeCreditWrite::kind);
    order.target = ChangeCreditCheck::target(cardReference);
    // No balance is known while the order is being built; the look-up relies on the one readBefore
    // supplies.
    order.identity = ChangeCreditCheck::identity(cardReference, amount, std::nullopt);
    // Captured by copy, since the send runs after this function's reference parameter may be gone.
    order.send = [cardReference, amount](rec::Json) { return SaleRequests::sendChangeCredit(cardReference, amount); };
    return order;
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(ChangeCreditWrite::kind, "Le crédit de la monnaie", false, "The change credit");
    kind.readBefore = &balanceNow;
    kind.lookUp = [](UnsettledWrite write) { return ChangeCreditCheck::lookUpWrite(write.identity, Clock::system()); };
    return kind;
}

} // namespace ChangeCreditWrite
