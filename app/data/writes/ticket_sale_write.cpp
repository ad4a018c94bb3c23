#include "app/data/writes/ticket_sale_write.h"

#include "app/data/requests/api_requests.h"
#include "app/utils/date_helpers.h"
#include "app/utils/now_source.h"

#include <algorithm>
#include <cmath>
#include <map>

bool TicketSaleAttempt::mayBe(const TicketOrderHistoryModel& sale, const QDateTime& now) const
{
    if (sale.eventId != eventId)
        return false;
    if (knownBefore && std::find(knownBefore->begin(), knownBefore->end(), sale.eventTicketSaleId) != knownBefore->end())
        return false;
    QDateTime recorded;
    try {
        const QDateTime parsed = parseDateTimeText(sale.date);
        recorded = QDateTime(parsed.date(), parsed.time());
    } catch (const std::exception&) {
        return true;
    }
    const qint64 allowance = std::chrono::duration_cast<std::chrono::seconds>(kClockAllowance).count();
    return recorded >= sentAt.addSecs(-allowance) && recorded <= now.addSecs(allowance);
}

bool TicketSaleAttempt::holdsTheSameTickets(const TicketOrderDetailModel& sale) const
{
    std::map<QString, qint64> wanted;
    for (const auto& [type, quantity] : lines)
        wanted[type] += quantity;
    std::map<QString, qint64> held;
    for (const TicketOrderDetailItemModel& ticket : *sale.salesEventTickets)
        ++held[ticket.eventTicketId];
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
    identity["sentAt"] = sentAt.toString(Qt::ISODateWithMs).toStdString();
    identity["reference"] = reference ? rec::Json(reference->toStdString()) : rec::Json();
    if (knownBefore) {
        rec::Json ids = rec::Json::array();
        for (const QString& id : *knownBefore)
            ids.push_back(id.toStdString());
        identity["knownBefore"] = std::move(ids);
    } else {
        identity["knownBefore"] = rec::Json();
    }
    return identity;
}

std::optional<TicketSaleAttempt> TicketSaleAttempt::fromIdentity(const rec::Json& identity)
{
    try {
        TicketSaleAttempt attempt;
        attempt.eventId = QString::fromStdString(identity.at("eventId").get<std::string>());
        for (const rec::Json& line : identity.at("lines"))
            attempt.lines.emplace_back(QString::fromStdString(line.at("ticketTypeId").get<std::string>()),
                                       line.at("quantity").get<qint64>());
        attempt.total = identity.at("total").get<double>();
        attempt.sentAt = QDateTime::fromString(QString::fromStdString(identity.at("sentAt").get<std::string>()), Qt::ISODateWithMs);
        if (const rec::Json& known = identity.at("knownBefore"); known.is_array()) {
            attempt.knownBefore.emplace();
            for (const rec::Json& id : known)
                attempt.knownBefore->push_back(QString::fromStdString(id.get<std::string>()));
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
    switch (found.outcome) {
    case Outcome::recorded:
        co_return WriteLookUp<rec::Json>::found(found.sale->toMap());
    case Outcome::several:
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"several", true}});
    case Outcome::notRecorded:
        co_return WriteLookUp<rec::Json>::absent();
    case Outcome::unknown:
        break;
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

QCoro::Task<Result> find(TicketSaleAttempt attempt)
{
    const std::optional<std::vector<TicketOrderHistoryModel>> sales = co_await ApiRequests::getTicketSales();
    if (!sales)
        co_return Result{};
    const QDateTime now = currentLocalDateTime();
    std::vector<std::pair<QString, TicketOrderDetailModel>> matches;
    bool untold = false;
    for (const TicketOrderHistoryModel& sale : *sales) {
        if (!attempt.mayBe(sale, now))
            continue;
        std::optional<TicketOrderDetailModel> detail = co_await ApiRequests::getTicketSaleDetails(sale.eventTicketSaleId);
        if (!detail) {
            untold = true;
            continue;
        }
        if (attempt.holdsTheSameTickets(*detail))
            matches.emplace_back(sale.eventTicketSaleId, std::move(*detail));
    }
    Result result;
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
        result.outcome = Outcome::recorded;
        result.saleId = matches.front().first;
        result.sale = std::move(matches.front().second);
    }
    co_return result;
}

} // namespace TicketSaleLookUp
