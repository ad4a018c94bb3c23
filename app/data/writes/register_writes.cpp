/*
 * Builds the orders for the register's opening, closing and cash movements, and decides from later
 * reads whether one whose outcome is unknown took effect. Openings and closings are judged by the
 * current session, movements by the finance operations that were not listed before the send. Each
 * order's identity carries what its look-up needs, so the keys written by the identity functions
 * must stay those the look-ups read, including in records already stored.
 */
#include "app/data/writes/register_writes.h"

#include "app/data/requests/register_requests.h"
#include "app/data/writes/finance_operation_write.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <algorithm>
#include <cmath>

namespace {

QString text(const rec::Json& identity, const char* key)
{
    const auto value = identity.find(key);
    return value != identity.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// The ids listed before the send: the pipeline's evidence ("before"), else what the screen read.
const rec::Json* listedBeforeOf(const rec::Json& identity)
{
    // The first key that holds an array wins, even an empty one: an empty list says that nothing
    // was listed, while a null or missing key says that the list is not known.
    for (const char* key : {"before", "listedBefore"}) {
        if (const auto it = identity.find(key); it != identity.end() && it->is_array())
            return &*it;
    }
    return nullptr;
}

} // namespace

WriteOutcome closedByNow(const std::optional<CashRegisterSessionModel>& closing,
                         const WriteLookUp<CashRegisterSessionModel>& current)
{
    // An answer that no session is current means the closing went through; a read that failed
    // leaves it unknown. Past this test the outcome is done, and the record is taken as present.
    if (current.outcome != WriteOutcome::done)
        return current.outcome == WriteOutcome::notDone ? WriteOutcome::done : WriteOutcome::unknown;
    const bool sameSession = closing && current.record->id == closing->id;
    // With session 7 open when its closing was sent: 7 still open is not done, 7 no longer open is
    // done, and a current session 8 is done. Had 7 already been closed when it was read, finding 7
    // again would show no change, hence the second half of the test.
    const bool stillAsItWas = sameSession && (current.record->isOpen() || !closing->isOpen());
    return stillAsItWas ? WriteOutcome::notDone : WriteOutcome::done;
}

namespace RegisterWrites {

QString sessionTarget(const QString& sessionId)
{
    return QStringLiteral("register:") + sessionId;
}

QString registerTarget()
{
    return QStringLiteral("register");
}

rec::Json openingIdentity(const std::optional<CashRegisterSessionModel>& before)
{
    // A null says that no session was current. The look-up reads it as an empty text, which
    // differs from a session's id, so an open session found later counts as the new one.
    return rec::Json{{"sessionBefore", before ? rec::Json(before->id.toStdString()) : rec::Json()}};
}

rec::Json closingIdentity(const std::optional<CashRegisterSessionModel>& closing)
{
    return rec::Json{{"closing", closing ? closing->toMap() : rec::Json()}};
}

rec::Json movementIdentity(const QString& sessionId, const QString& type, double amount, const std::optional<QString>& description,
                           const std::optional<std::vector<BeneficiaryFinanceModel>>& listedBefore)
{
    rec::Json identity = rec::Json::object();
    identity["sessionId"] = sessionId.toStdString();
    identity["type"] = type.toStdString();
    identity["amount"] = amount;
    identity["description"] = description ? rec::Json(description->toStdString()) : rec::Json();
    if (listedBefore) {
        rec::Json ids = rec::Json::array();
        for (const BeneficiaryFinanceModel& operation : *listedBefore)
            ids.push_back(operation.beneficiaryFinanceId.toStdString());
        identity["listedBefore"] = std::move(ids);
    } else {
        identity["listedBefore"] = rec::Json();
    }
    return identity;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpOpening(UnsettledWrite write)
{
    const QString before = text(write.identity, "sessionBefore");
    const WriteLookUp<CashRegisterSessionModel> current = co_await RegisterRequests::lookUpCurrentCashRegisterSession();
    if (current.outcome == WriteOutcome::unknown)
        co_return WriteLookUp<rec::Json>::noAnswer();
    // Only an open session with another id shows the opening. The earlier session again, a closed
    // one or none at all means that it has not been recorded.
    if (current.record && current.record->isOpen() && current.record->id != before)
        co_return WriteLookUp<rec::Json>::found(current.record->toMap());
    co_return WriteLookUp<rec::Json>::absent();
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpClosing(UnsettledWrite write)
{
    std::optional<CashRegisterSessionModel> closing;
    if (const auto held = write.identity.find("closing"); held != write.identity.end() && held->is_object())
        closing = CashRegisterSessionModel::fromMap(*held);
    const WriteLookUp<CashRegisterSessionModel> current = co_await RegisterRequests::lookUpCurrentCashRegisterSession();
    switch (closedByNow(closing, current)) {
    case WriteOutcome::done:
        co_return WriteLookUp<rec::Json>::found(rec::Json::object());
    case WriteOutcome::notDone:
        co_return WriteLookUp<rec::Json>::absent();
    case WriteOutcome::unknown:
        break;
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

bool mayBeMovement(const BeneficiaryFinanceModel& operation, const rec::Json& identity)
{
    // The operation must pass each test in turn: not listed before, then type, amount and
    // description. Without the earlier list, nothing can match.
    const rec::Json* listedBefore = listedBeforeOf(identity);
    if (!listedBefore)
        return false;
    const bool listed = std::find(listedBefore->begin(), listedBefore->end(), rec::Json(operation.beneficiaryFinanceId.toStdString()))
                     != listedBefore->end();
    if (listed)
        return false;
    // Sent as "Deposit" or "Withdrawal"; the finance list may name it so, or as an income or an
    // expense.
    const QString type = text(identity, "type");
    const bool sameType = operation.type.compare(type, Qt::CaseInsensitive) == 0;
    const bool deposit = type.compare(QLatin1String("Deposit"), Qt::CaseInsensitive) == 0;
    // For a deposit, "deposit" in any letter case passes, and so does another name when the
    // operation is an income. "Withdrawal" is refused whatever isIncome says, since the explicit
    // opposite name outweighs it.
    const bool otherType = operation.type.compare(deposit ? QLatin1String("Withdrawal") : QLatin1String("Deposit"), Qt::CaseInsensitive) == 0;
    if (!sameType && (otherType || operation.isIncome() != deposit))
        return false;
    const double amount = identity.value("amount", std::nan(""));
    // A missing amount becomes NaN, for which each comparison is false; the negated form therefore
    // rejects it, where a plain ">= 0.005" would let it through.
    if (!(std::abs(operation.amount.toDouble() - amount) < 0.005))
        return false;
    // The backend words a movement sent without a description itself: only one sent is compared.
    const QString description = text(identity, "description").trimmed();
    return description.isEmpty() || operation.description.value_or(QString()).trimmed() == description;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpMovement(UnsettledWrite write)
{
    if (!listedBeforeOf(write.identity))
        co_return WriteLookUp<rec::Json>::noAnswer(); // nothing tells it from an earlier one alike
    co_return co_await FinanceOperationWrite::findOneSince(write.identity, &mayBeMovement);
}

namespace {

WriteKind movementKind(const char* name, const char* french, const char* english)
{
    WriteKind kind = WriteKind::named(name, french, false, english);
    // The ids read here just before the send are the "before" list that listedBeforeOf prefers.
    kind.readBefore = &FinanceOperationWrite::idsListedNow;
    kind.lookUp = &lookUpMovement;
    return kind;
}

} // namespace

namespace {

WriteOrder registerOrder(const char* kind, QString target, rec::Json identity, RegisterRequest send)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = std::move(target);
    order.identity = std::move(identity);
    // The identity passed in is ignored. When `send` wraps a coroutine lambda, its captures live
    // inside this closure, so the order has to outlive the task it started.
    order.send = [send = std::move(send)](rec::Json) { return send(); };
    return order;
}

} // namespace

WriteOrder openingOrder(const std::optional<CashRegisterSessionModel>& before, RegisterRequest send)
{
    return registerOrder(registerOpen, registerTarget(), openingIdentity(before), std::move(send));
}

WriteOrder closingOrder(const std::optional<CashRegisterSessionModel>& closing, RegisterRequest send)
{
    return registerOrder(registerClose, registerTarget(), closingIdentity(closing), std::move(send));
}

WriteOrder movementOrder(const QString& sessionId, const QString& type, double amount, const std::optional<QString>& description,
                         RegisterRequest send)
{
    rec::Json identity = movementIdentity(sessionId, type, amount, description, std::nullopt);
    // The list is read only at the send, so the identity goes without this key. Until "before" is
    // there, lookUpMovement has no answer to give.
    identity.erase("listedBefore");
    // The type must be spelled exactly "Deposit" to be a deposit: any other text, even in another
    // letter case, makes the order a withdrawal.
    const char* kind = type == QLatin1String("Deposit") ? registerDeposit : registerWithdrawal;
    return registerOrder(kind, sessionTarget(sessionId), std::move(identity), std::move(send));
}

WriteKind openingWriteKind()
{
    // An opening needs no readBefore: openingIdentity has already put the earlier session's id in
    // the identity.
    WriteKind kind = WriteKind::named(RegisterWrites::registerOpen, "L'ouverture de la caisse", true, "The register opening");
    kind.lookUp = &lookUpOpening;
    return kind;
}

WriteKind closingWriteKind()
{
    WriteKind kind = WriteKind::named(RegisterWrites::registerClose, "La fermeture de la caisse", true, "The register closing");
    kind.lookUp = &lookUpClosing;
    // Nothing follows a closing found by a look-up: the backend gives a closed session's summary
    // only in its answer to the closing itself, so there is none to show once that answer is lost.
    return kind;
}

WriteKind depositWriteKind()
{
    return movementKind(RegisterWrites::registerDeposit, "Le dépôt", "The deposit");
}

WriteKind withdrawalWriteKind()
{
    return movementKind(RegisterWrites::registerWithdrawal, "Le retrait", "The withdrawal");
}

} // namespace RegisterWrites
