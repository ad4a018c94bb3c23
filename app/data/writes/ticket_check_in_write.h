#pragma once

// A ticket's check-in (kind "ticketCheckIn", target "ticket:<reference>"). The backend counts every
// check-in request as a validation, so a second request for a check-in whose reply was lost would
// count the holder in twice, or show their first entry as already validated.
//
// Just before it is sent, the validated tickets are read and the marks they hold of this ticket
// counted (the pipeline's "before": each listing of the ticket and each entry of its history); a
// look-up finds the check-in when the ticket shows more marks than that. Fewer or as many cannot
// tell yet: past its settle time the merchant decides. The kind is declared here whole (its
// functions are inline).

#include "app/data/requests/ticketing_requests.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/write_pipeline.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace TicketCheckInWrite::detail {

inline QString referenceOf(const rec::Json& identity)
{
    return QString::fromStdString(identity.value("reference", std::string()));
}

// The marks the validated tickets hold of the ticket: each listing and each entry of its history.
inline qint64 marksOf(const std::vector<TicketOrderDetailItemModel>& validated, const QString& reference)
{
    qint64 marks = 0;
    for (const TicketOrderDetailItemModel& ticket : validated) {
        if (ticket.reference != reference)
            continue;
        marks += 1 + qint64(ticket.ticketSaleDetailStatusHistories ? ticket.ticketSaleDetailStatusHistories->size() : 0);
    }
    return marks;
}

inline QCoro::Task<std::optional<rec::Json>> marksBefore(rec::Json identity)
{
    const QString reference = referenceOf(identity);
    const std::optional<std::vector<TicketOrderDetailItemModel>> validated = co_await TicketingRequests::getScannedTickets();
    if (!validated || reference.isEmpty())
        co_return std::nullopt;
    co_return rec::Json{{"marks", marksOf(*validated, reference)}};
}

} // namespace TicketCheckInWrite::detail

namespace TicketCheckInWrite {

// The kind's name, as stored in the record of unsettled writes.
inline constexpr const char* kind = "ticketCheckIn";

inline QString target(const QString& reference)
{
    return QStringLiteral("ticket:") + reference;
}

inline rec::Json identity(const QString& reference)
{
    return rec::Json{{"reference", reference.toStdString()}};
}

// The ticket's check-in as the pipeline sends it.
inline WriteOrder order(const VerifyEventTicketModel& ticket)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = target(ticket.reference);
    order.identity = identity(ticket.reference);
    order.send = [ticket](rec::Json) { return TicketingRequests::sendTicketCheckIn(ticket); };
    return order;
}

inline QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const QString reference = detail::referenceOf(write.identity);
    const auto before = write.identity.find("before");
    if (reference.isEmpty() || before == write.identity.end() || !before->is_object() || !before->contains("marks")
        || !(*before)["marks"].is_number_integer())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const qint64 marks = (*before)["marks"].get<qint64>();
    const std::optional<std::vector<TicketOrderDetailItemModel>> validated = co_await TicketingRequests::getScannedTickets();
    if (!validated)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (detail::marksOf(*validated, reference) > marks)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"reference", reference.toStdString()}});
    // Not counted yet: past the settle time the record takes it as not made.
    co_return WriteLookUp<rec::Json>::absent();
}

inline WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(TicketCheckInWrite::kind, "La validation du ticket", true, "The ticket check-in");
    kind.readBefore = &detail::marksBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace TicketCheckInWrite
