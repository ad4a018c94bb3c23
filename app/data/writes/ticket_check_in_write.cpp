/*
 * Tells whether a ticket check-in whose reply was lost took place, by counting the ticket's marks
 * twice. marksBefore takes the first count ahead of the send, and lookUp takes the second and
 * compares it with the stored one. Both count through marksOf, so the two numbers mean the same
 * thing; a change to what counts as a mark would make stored counts incomparable with new ones.
 * writeKind hands both functions over as one kind.
 */
#include "app/data/writes/ticket_check_in_write.h"

#include "app/data/requests/api_requests.h"
#include "app/data/writes/write_kinds.h"

#include <optional>
#include <vector>

namespace {

QString referenceOf(const rec::Json& identity)
{
    return QString::fromStdString(identity.value("reference", std::string()));
}

// The marks the validated tickets hold of the ticket: each listing and each entry of its history.
qint64 marksOf(const std::vector<TicketOrderDetailItemModel>& validated, const QString& reference)
{
    qint64 marks = 0;
    for (const TicketOrderDetailItemModel& ticket : validated) {
        if (ticket.reference != reference)
            continue;
        // A ticket listed once with two history entries holds 1 + 2 = 3 marks; listed without a
        // history it holds 1.
        marks += 1 + qint64(ticket.ticketSaleDetailStatusHistories ? ticket.ticketSaleDetailStatusHistories->size() : 0);
    }
    return marks;
}

QCoro::Task<std::optional<rec::Json>> marksBefore(rec::Json identity)
{
    const QString reference = referenceOf(identity);
    const std::optional<std::vector<TicketOrderDetailItemModel>> validated = co_await ApiRequests::getScannedTickets();
    // An empty list is still an answer and gives 0 marks; only a list that did not come, or an
    // empty reference, gives no evidence.
    if (!validated || reference.isEmpty())
        co_return std::nullopt;
    co_return rec::Json{{"marks", marksOf(*validated, reference)}};
}

} // namespace

namespace TicketCheckInWrite {

QString target(const QString& reference)
{
    return QStringLiteral("ticket:") + reference;
}

rec::Json identity(const QString& reference)
{
    return rec::Json{{"reference", reference.toStdString()}};
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const QString reference = referenceOf(write.identity);
    const auto before = write.identity.find("before");
    // Without a whole-number count from before, an entry made by an earlier check-in could pass
    // for this one, so nothing is concluded and no request is made.
    if (reference.isEmpty() || before == write.identity.end() || !before->is_object() || !before->contains("marks")
        || !(*before)["marks"].is_number_integer())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const qint64 marks = (*before)["marks"].get<qint64>();
    const std::optional<std::vector<TicketOrderDetailItemModel>> validated = co_await ApiRequests::getScannedTickets();
    if (!validated)
        co_return WriteLookUp<rec::Json>::noAnswer();
    // With 3 marks stored, 4 now means found, while 3 or fewer falls through to absent.
    if (marksOf(*validated, reference) > marks)
        co_return WriteLookUp<rec::Json>::found(rec::Json{{"reference", reference.toStdString()}});
    // Not counted yet: past the settle time the record takes it as not made.
    co_return WriteLookUp<rec::Json>::absent();
}

WriteKind writeKind()
{
    WriteKind kind;
    kind.name = QString::fromLatin1(UnsettledKind::ticketCheckIn);
    kind.readBefore = &marksBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace TicketCheckInWrite
