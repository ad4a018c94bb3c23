/*
 * Describes a ticket sale well enough to recognise it later in the backend's list. order turns an
 * attempt into the identity and the send function, and idsListedNow supplies the ids listed
 * beforehand. After a lost reply, lookUpRecorded rebuilds the attempt from the stored identity and
 * find compares it with the listed sales, first by event and id, then by tickets and total. What
 * find concludes is passed on as a look-alike, as absent or as no answer, and answerOfFound turns
 * a single sale back into a sell response.
 */
#include "app/data/writes/ticket_sale_write.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/ticketing_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <algorithm>
#include <cmath>
#include <map>

bool TicketSaleAttempt::mayBe(const TicketOrderHistoryModel& sale) const
{
    if (sale.eventId != eventId)
        return false;
    // With no list from before, each sale of the event stays a candidate; find makes up for that
    // by not calling a single match recorded.
    return !knownBefore || std::find(knownBefore->begin(), knownBefore->end(), sale.eventTicketSaleId) == knownBefore->end();
}

bool TicketSaleAttempt::holdsTheSameTickets(const TicketOrderDetailModel& sale) const
{
    // Summed by type, because the same type may stand on several lines: 2 + 1 of one type needs
    // three tickets of it in the sale.
    std::map<QString, qint64> wanted;
    for (const auto& [type, quantity] : lines)
        wanted[type] += quantity;
    std::map<QString, qint64> held;
    for (const TicketOrderDetailItemModel& ticket : *sale.salesEventTickets)
        ++held[ticket.eventTicketId];
    // The maps must agree in both directions, so an extra type or one ticket too many rules the
    // sale out. Totals are compared as whole numbers: 5000.4 equals 5000, but 5001 does not.
    return held == wanted && std::llround(sale.totalAmount.toDouble()) == std::llround(total);
}

rec::Json TicketSaleAttempt::toIdentity(const std::optional<QString>& reference) const
{
    rec::Json identity = rec::Json::object();
    identity["eventId"] = eventId.toStdString();
    rec::Json sold = rec::Json::array();
    for (const auto& [type, quantity] : lines)
        sold.push_back(rec::Json{{"ticketTypeId", type.toStdString()}, {"quantity", quantity}});
    identity["lines"] = std::move(sold);
    identity["total"] = total;
    // The key is written even without a reference, as null; fromIdentity does not read it back.
    identity["reference"] = reference ? rec::Json(reference->toStdString()) : rec::Json();
    // A missing "before" means the list is not known, while an empty array means that nothing was
    // listed. The two lead find to different outcomes, so keep them apart.
    if (knownBefore) {
        rec::Json ids = rec::Json::array();
        for (const QString& id : *knownBefore)
            ids.push_back(id.toStdString());
        identity["before"] = std::move(ids);
    }
    return identity;
}

std::optional<TicketSaleAttempt> TicketSaleAttempt::fromIdentity(const rec::Json& identity)
{
    // A missing key or a value of the wrong type throws here, and the whole identity is then
    // refused rather than half read; lookUpRecorded answers such a write with no answer.
    try {
        TicketSaleAttempt attempt;
        attempt.eventId = QString::fromStdString(identity.at("eventId").get<std::string>());
        for (const rec::Json& line : identity.at("lines"))
            attempt.lines.emplace_back(QString::fromStdString(line.at("ticketTypeId").get<std::string>()),
                                       line.at("quantity").get<qint64>());
        attempt.total = identity.at("total").get<double>();
        // The pipeline's evidence; "knownBefore" as the screen kept it before the pipeline did.
        for (const char* key : {"before", "knownBefore"}) {
            const auto known = identity.find(key);
            if (known == identity.end() || !known->is_array())
                continue;
            // Set before the ids are read, so that an empty array still counts as a known list.
            attempt.knownBefore.emplace();
            for (const rec::Json& id : *known)
                attempt.knownBefore->push_back(QString::fromStdString(id.get<std::string>()));
            // "before" is tried first, and the older key is read only when it holds no array.
            break;
        }
        return attempt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString TicketSaleAttempt::eventTarget(const QString& eventId)
{
    return QStringLiteral("event:") + eventId;
}

namespace TicketSaleLookUp {

QCoro::Task<WriteLookUp<rec::Json>> lookUpRecorded(UnsettledWrite write)
{
    const std::optional<TicketSaleAttempt> attempt = TicketSaleAttempt::fromIdentity(write.identity);
    if (!attempt)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const Result found = co_await find(*attempt);
    // Nothing the backend records of a ticket sale (no till, no seller, no reference of the
    // till's) tells it from another till's sale of the same tickets made meanwhile, whose claim is
    // that till's own: a sale found is never taken as this one by itself; the merchant tells.
    switch (found.outcome) {
    case Outcome::recorded:
        // find fills the sale only for the recorded outcome, so it may be read only in this case.
        co_return WriteLookUp<rec::Json>::lookAlike(found.sale->toMap());
    case Outcome::several:
        // answerOfFound checks this flag and builds no answer from it.
        co_return WriteLookUp<rec::Json>::lookAlike(rec::Json{{"several", true}});
    case Outcome::notRecorded:
        co_return WriteLookUp<rec::Json>::absent();
    case Outcome::unknown:
        break;
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

// Each candidate costs one more request, made one after the other; mayBe runs first to keep sales
// of other events and those already listed from being fetched.
QCoro::Task<Result> find(TicketSaleAttempt attempt)
{
    const std::optional<std::vector<TicketOrderHistoryModel>> sales = co_await TicketingRequests::getTicketSales();
    // A default Result is unknown, so a list that did not come is not mistaken for an empty one.
    if (!sales)
        co_return Result{};
    std::vector<std::pair<QString, TicketOrderDetailModel>> matches;
    bool untold = false;
    for (const TicketOrderHistoryModel& sale : *sales) {
        if (!attempt.mayBe(sale))
            continue;
        std::optional<TicketOrderDetailModel> detail = co_await TicketingRequests::getTicketSaleDetails(sale.eventTicketSaleId);
        if (!detail) {
            // The loop goes on, since two other matches can still settle the outcome as several.
            untold = true;
            continue;
        }
        if (attempt.holdsTheSameTickets(*detail))
            matches.emplace_back(sale.eventTicketSaleId, std::move(*detail));
    }
    Result result;
    // The order of these cases matters. Two matches stay several even if a third candidate could
    // not be read, but one match beside an unread candidate is unknown, and so is no match beside
    // one.
    if (matches.size() > 1) {
        result.outcome = Outcome::several;
    } else if (untold) {
        // A candidate whose tickets did not come may be this one as well.
        result.outcome = Outcome::unknown;
    } else if (matches.empty()) {
        result.outcome = Outcome::notRecorded;
    } else if (!attempt.knownBefore) {
        // Without the list from before, the one match may be an earlier identical sale.
        result.outcome = Outcome::several;
    } else {
        // For example, ids 7 and 8 were listed before and 9 is the one new sale that matches: 9 is
        // recorded.
        result.outcome = Outcome::recorded;
        result.saleId = matches.front().first;
        result.sale = std::move(matches.front().second);
    }
    co_return result;
}

} // namespace TicketSaleLookUp

namespace TicketSaleWrite {

namespace {

// The ids of the ticket sales the backend lists now; none when the list does not come.
QCoro::Task<std::optional<rec::Json>> idsListedNow(rec::Json)
{
    const std::optional<std::vector<TicketOrderHistoryModel>> sales = co_await TicketingRequests::getTicketSales();
    // No list gives no evidence, whereas an empty list gives an empty array, which later makes
    // each listed sale of the event a candidate.
    if (!sales)
        co_return std::nullopt;
    rec::Json ids = rec::Json::array();
    for (const TicketOrderHistoryModel& sale : *sales)
        ids.push_back(sale.eventTicketSaleId.toStdString());
    co_return ids;
}

} // namespace

WriteOrder order(const TicketSaleAttempt& attempt, TicketOrderModel ticketOrder, rec::Number totalAmount, DirectPaymentModel payment)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(TicketSaleWrite::kind);
    order.target = TicketSaleAttempt::eventTarget(attempt.eventId);
    TicketSaleAttempt sent = attempt;
    sent.knownBefore.reset(); // read by the pipeline just before the send
    order.identity = sent.toIdentity(payment.reference);
    // The order, total and payment are captured by value because the function outlives this call;
    // the identity passed to it is not used.
    order.send = [ticketOrder, totalAmount, payment](rec::Json) { return TicketingRequests::sendTicketSale(ticketOrder, totalAmount, payment); };
    return order;
}

std::optional<SellResponseModel> answerOfFound(const rec::Json& found)
{
    // Only the map of a single sale carries its tickets; the several marker or any other shape
    // gives no answer.
    if (!found.is_object() || found.value("several", false) || !found.contains("salesEventTickets"))
        return std::nullopt;
    std::optional<TicketOrderDetailModel> sale;
    try {
        // A map that cannot be read as a sale is treated like no answer instead of letting the
        // exception reach the caller.
        sale = TicketOrderDetailModel::fromMap(found);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    SellResponseModel answer;
    answer.success = true;
    answer.message = Texts::theSaleWasRecorded();
    // A sale without a ticket list still answers as a success, with its data left unset.
    if (sale->salesEventTickets)
        answer.data = std::vector<TicketOrderDetailItemModel>(sale->salesEventTickets->begin(), sale->salesEventTickets->end());
    return answer;
}

QString ambiguousMessage()
{
    return Texts::oneOrMoreIdenticalSalesAre();
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(TicketSaleWrite::kind, "La vente de tickets", true, "The ticket sale");
    kind.readBefore = &idsListedNow;
    kind.lookUp = &TicketSaleLookUp::lookUpRecorded;
    return kind;
}

} // namespace TicketSaleWrite
