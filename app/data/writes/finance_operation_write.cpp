/*
 * Describes an income or expense to the write pipeline and finds it again when its answer was
 * lost. idsListedNow records which operations exist before the send; the look-up reads the list
 * again, and findOneSince keeps those its predicate accepts. With mayBe, that means an id not
 * recorded before and matching details. The predicate is a parameter, so the same search can serve
 * other writes that are told from the same list.
 */
#include "app/data/writes/finance_operation_write.h"

#include "app/data/requests/report_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing key or a value that is not text gives an empty string, which sameWhenSent takes as not
// sent.
QString text(const rec::Json& identity, const char* key)
{
    const auto value = identity.find(key);
    return value != identity.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()).trimmed() : QString();
}

// A text sent is compared; one left out is filled in by nobody, so it tells nothing.
bool sameWhenSent(const QString& sent, const std::optional<QString>& listed)
{
    // A listed text that is absent counts as empty, so it fails against any text that was sent.
    return sent.isEmpty() || listed.value_or(QString()).trimmed() == sent;
}

} // namespace

namespace FinanceOperationWrite {

QString target()
{
    return QStringLiteral("finances");
}

rec::Json identity(const QString& type, double amount, const QString& category, const QString& description,
                   const QString& reference, const std::optional<QString>& sessionId)
{
    rec::Json identity = rec::Json::object();
    identity["type"] = type.toStdString();
    identity["amount"] = amount;
    identity["category"] = category.trimmed().toStdString();
    identity["description"] = description.trimmed().toStdString();
    identity["reference"] = reference.trimmed().toStdString();
    // The key is present either way, null without a session. mayBe does not compare it.
    identity["sessionId"] = sessionId ? rec::Json(sessionId->toStdString()) : rec::Json();
    return identity;
}

bool mayBe(const BeneficiaryFinanceModel& operation, const rec::Json& identity)
{
    const auto before = identity.find("before");
    if (before == identity.end() || !before->is_array())
        return false;
    // Rules out older operations even when type, amount and texts agree: with "a" and "b" listed
    // before, only a new id such as "c" goes on to be compared.
    if (std::find(before->begin(), before->end(), rec::Json(operation.beneficiaryFinanceId.toStdString())) != before->end())
        return false;
    if (operation.type.compare(text(identity, "type"), Qt::CaseInsensitive) != 0)
        return false;
    const double amount = identity.value("amount", std::nan(""));
    // Negated on purpose: a missing amount becomes NaN, which fails every comparison, so the
    // operation is rejected. Rewritten as >= 0.005, the test would let NaN through.
    if (!(std::abs(operation.amount.toDouble() - amount) < 0.005))
        return false;
    // The list may leave the category out: the reference and the description tell it.
    return sameWhenSent(text(identity, "reference"), operation.reference) && sameWhenSent(text(identity, "description"), operation.description);
}

QCoro::Task<std::optional<rec::Json>> idsListedNow(rec::Json)
{
    const std::optional<std::vector<BeneficiaryFinanceModel>> operations = co_await ReportRequests::getFinances();
    // No answer must stay distinct from an empty list: an empty array is valid evidence that
    // nothing was listed yet.
    if (!operations)
        co_return std::nullopt;
    rec::Json ids = rec::Json::array();
    for (const BeneficiaryFinanceModel& operation : *operations)
        ids.push_back(operation.beneficiaryFinanceId.toStdString());
    co_return ids;
}

QCoro::Task<WriteLookUp<rec::Json>> findOneSince(rec::Json identity, bool (*mayBeIt)(const BeneficiaryFinanceModel&, const rec::Json&))
{
    const std::optional<std::vector<BeneficiaryFinanceModel>> operations = co_await ReportRequests::getFinances();
    if (!operations)
        co_return WriteLookUp<rec::Json>::noAnswer();
    // These point into the list above, which must stay alive and unchanged until the chosen one is
    // turned into JSON.
    std::vector<const BeneficiaryFinanceModel*> candidates;
    for (const BeneficiaryFinanceModel& operation : *operations) {
        if (mayBeIt(operation, identity))
            candidates.push_back(&operation);
    }
    // Reached only once the list has answered, so an empty result says the operation is not there
    // rather than that nobody knows.
    if (candidates.empty())
        co_return WriteLookUp<rec::Json>::absent();
    if (candidates.size() > 1)
        co_return WriteLookUp<rec::Json>::noAnswer(); // two alike since: nothing tells which is this one
    co_return WriteLookUp<rec::Json>::found(candidates.front()->toMap());
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    co_return co_await findOneSince(write.identity, &mayBe);
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(FinanceOperationWrite::kind, "L'opération", true, "The operation");
    kind.readBefore = &idsListedNow;
    kind.lookUp = &lookUp;
    return kind;
}

WriteOrder order(const QString& type, double amount, const QString& category, const QString& description, const QString& reference,
                 const std::optional<QString>& sessionId, const std::optional<QString>& storageLocationId)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = target();
    order.identity = identity(type, amount, category, description, reference, sessionId);
    // The storage location is sent but has no key in the identity, so a look-up cannot compare it.
    // The captures live in the closure, not in the coroutine's frame: code added after the
    // co_await may use them only while the closure still exists.
    order.send = [amount, category, description, reference, sessionId, storageLocationId, type](rec::Json) -> QCoro::Task<SentWrite> {
        const rec::Number sent = amount;
        co_return co_await ReportRequests::sendFinance(sent, category, description, reference, sessionId, storageLocationId, type);
    };
    return order;
}

} // namespace FinanceOperationWrite
