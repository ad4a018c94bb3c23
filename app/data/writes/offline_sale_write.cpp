#include "app/data/writes/offline_sale_write.h"

#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/utils/app_log.h"

#include <QDateTime>

#include <cmath>

namespace {

using rec::Json;

QString norm(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool sameAmount(double a, const rec::Number& b)
{
    return std::llround(a) == std::llround(b.toDouble());
}

// A listed sale carries the queued sale's id, or else its amount and day.
bool carriesSale(const OfflineSaleIdentity& sale, const QString& saleId, const rec::Number& total,
                 const rec::Number& paid, const QString& date)
{
    if (!sale.salesId.isEmpty() && saleId.trimmed() == sale.salesId)
        return true;
    if (sale.amount <= 0 || sale.day.isEmpty())
        return false;
    return (sameAmount(sale.amount, total) || sameAmount(sale.amount, paid)) && OfflineSaleIdentity::dayOf(date) == sale.day;
}

// A listed sale of the same amount dated another day may still be this one: the backend dates a
// sale by its own clock, which need not agree with the till's.
bool mayBeSaleDatedElsewhere(const OfflineSaleIdentity& sale, const rec::Number& total, const rec::Number& paid)
{
    return sale.amount > 0 && (sameAmount(sale.amount, total) || sameAmount(sale.amount, paid));
}

QString nullable(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

bool listedWithReference(const SaleHistoryModel& sale, const QString& reference)
{
    return sale.reference.trimmed() == reference || sale.referenceTicket.trimmed() == reference;
}

} // namespace

rec::Json OfflineSaleIdentity::toIdentity(const QString& reference) const
{
    return Json{{"salesId", rec::toStd(salesId)}, {"reference", rec::toStd(reference)}, {"amount", amount}, {"day", rec::toStd(day)}};
}

OfflineSaleIdentity OfflineSaleIdentity::fromIdentity(const rec::Json& identity)
{
    OfflineSaleIdentity sale;
    if (!identity.is_object())
        return sale;
    sale.salesId = rec::anyTextOr(rec::at(identity, "salesId")).trimmed();
    sale.day = rec::anyTextOr(rec::at(identity, "day"));
    if (identity.contains("amount") && identity["amount"].is_number())
        sale.amount = identity["amount"].get<double>();
    return sale;
}

QString OfflineSaleIdentity::dayOf(const QString& dateText)
{
    const std::optional<QDateTime> parsed = rec::parseIsoDate(dateText);
    return parsed ? dayText(parsed->toLocalTime().date()) : QString();
}

namespace OfflineSaleWrite {

bool isValidServerSaleId(const QString& id)
{
    const QString value = id.trimmed();
    return !value.isEmpty() && value != QLatin1String("0")
        && value != QLatin1String("00000000-0000-0000-0000-000000000000");
}

QCoro::Task<ReferenceListing> findOnce(QString reference, OfflineSaleIdentity sale)
{
    // Absent once the search by reference answered without it (the reports only add to it).
    const WriteLookUp<TransactionResponseModel> searched = co_await SaleRequests::lookUpSaleByReference(reference);
    const std::optional<TransactionResponseModel>& found = searched.record;
    const bool answered = searched.known();
    // A sale listed under this very reference with the same amount but another day is not taken
    // for absent: sending it again could sell it twice, so it stays unknown.
    bool listedUncorroborated = false;
    if (found && found->isSuccess) {
        const std::optional<SaleHistoryModel>& detail = found->saleHistoryDetail;
        const QString foundReference = detail ? detail->reference.trimmed() : norm(found->reference);
        const bool matches =
            foundReference == reference || (detail && detail->referenceTicket.trimmed() == reference);
        if (matches && (isValidServerSaleId(found->salesId) || detail)) {
            if (!sale.salesId.isEmpty() && found->salesId.trimmed() == sale.salesId)
                co_return ReferenceListing{WriteOutcome::done};
            if (detail && carriesSale(sale, detail->saleId, detail->totalAmount, detail->totalPaid, detail->date))
                co_return ReferenceListing{WriteOutcome::done};
            if (detail && mayBeSaleDatedElsewhere(sale, detail->totalAmount, detail->totalPaid))
                listedUncorroborated = true;
        }
    }
    const QDate today = QDate::currentDate();
    for (const QDate& day : {today, QDateTime::currentDateTime().addSecs(-86400).date()}) {
        const QString date = dayText(day);
        const auto listed = co_await ReportRequests::getSalesReport(date, date);
        if (!listed)
            continue;
        for (const SaleHistoryModel& candidate : *listed) {
            if (!listedWithReference(candidate, reference))
                continue;
            if (carriesSale(sale, candidate.saleId, candidate.totalAmount, candidate.totalPaid, candidate.date))
                co_return ReferenceListing{WriteOutcome::done};
            if (mayBeSaleDatedElsewhere(sale, candidate.totalAmount, candidate.totalPaid))
                listedUncorroborated = true;
        }
    }
    if (listedUncorroborated)
        co_return ReferenceListing{WriteOutcome::unknown, true};
    co_return ReferenceListing{answered ? WriteOutcome::notDone : WriteOutcome::unknown};
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpQueuedSale(rec::Json identity)
{
    const OfflineSaleIdentity sale = OfflineSaleIdentity::fromIdentity(identity);
    const QString reference = rec::anyTextOr(rec::at(identity, "reference")).trimmed();
    // An id the backend named in an answer that did not tell: the sale may be held under it alone.
    const QString serverId = rec::anyTextOr(rec::at(identity, "serverSalesId")).trimmed();
    if (isValidServerSaleId(serverId)) {
        const WriteLookUp<SaleHistoryModel> byServerId = co_await SaleRequests::lookUpSaleById(serverId);
        if (byServerId.outcome == WriteOutcome::done && byServerId.record)
            co_return WriteLookUp<rec::Json>::found(byServerId.record->toMap());
        if (byServerId.outcome == WriteOutcome::unknown)
            co_return WriteLookUp<rec::Json>::noAnswer();
    }
    if (isValidServerSaleId(sale.salesId)) {
        const WriteLookUp<SaleHistoryModel> byId = co_await SaleRequests::lookUpSaleById(sale.salesId);
        if (byId.outcome == WriteOutcome::done && byId.record)
            co_return WriteLookUp<rec::Json>::found(byId.record->toMap());
        if (byId.outcome == WriteOutcome::unknown)
            co_return WriteLookUp<rec::Json>::noAnswer();
    }
    if (reference.isEmpty())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const WriteOutcome listed = (co_await findOnce(reference, sale)).outcome;
    if (listed == WriteOutcome::done)
        co_return WriteLookUp<rec::Json>::found(Json::object());
    co_return listed == WriteOutcome::notDone ? WriteLookUp<rec::Json>::absent() : WriteLookUp<rec::Json>::noAnswer();
}

QString target(const QString& key)
{
    return QStringLiteral("offlineSale:") + key;
}

namespace {

bool endedFor(const OfflineSaleHooks& hooks)
{
    return hooks.ended && hooks.ended();
}

QCoro::Task<ReferenceListing> listedOnBackend(QString reference, OfflineSaleIdentity sale)
{
    reference = reference.trimmed();
    if (reference.isEmpty())
        co_return ReferenceListing{WriteOutcome::notDone};
    co_return co_await findOnce(reference, sale);
}

QCoro::Task<SentWrite> sendAndCheck(OfflineSaleSend sale, std::shared_ptr<OfflineSaleAnswer> told, OfflineSaleHooks hooks)
{
    if (endedFor(hooks)) {
        told->ended = true;
        co_return SentWrite::notSent();
    }
    if (hooks.sending)
        hooks.sending();
    const SentWrite sent = co_await SaleRequests::sendQueuedSale(sale.request, sale.payment);
    if (sent.verdict == SentWrite::Verdict::done) {
        try {
            told->response = TransactionResponseModel::fromMap(sent.record);
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << "[SYNC] the create answer does not read: " + QString::fromUtf8(error.what());
        }
    }
    const std::optional<TransactionResponseModel>& response = told->response;
    // Nothing reached the backend (a connection refused, a name not resolved): known not sent.
    const bool notSent = sent.verdict == SentWrite::Verdict::notSent;
    // An answer that tells nothing: the backend may hold the sale.
    const bool unanswered = sent.verdict == SentWrite::Verdict::unknown || (sent.verdict == SentWrite::Verdict::done && !response);
    if (endedFor(hooks)) {
        // The sender went or its session ended: a request that left stays unknown, looked up by
        // the record's checker under the session of its own shop.
        told->ended = true;
        co_return notSent ? SentWrite::notSent() : SentWrite::unknown();
    }
    if (hooks.answered)
        hooks.answered();
    if (notSent)
        co_return SentWrite::notSent();

    const bool hasValidId = response && isValidServerSaleId(response->salesId);
    if (response)
        told->serverReference = response->saleHistoryDetail ? response->saleHistoryDetail->reference.trimmed() : norm(response->reference);
    const QString serverReference = told->serverReference;
    bool confirmed = response && (response->isSuccess || norm(response->status) == QLatin1String("01"));
    if (hasValidId) {
        const WriteLookUp<SaleHistoryModel> byServerId = co_await SaleRequests::lookUpSaleById(response->salesId.trimmed());
        if (endedFor(hooks)) {
            told->ended = true;
            co_return SentWrite::unknown();
        }
        told->resolved = byServerId.record;
        told->serverIdUnanswered = byServerId.outcome == WriteOutcome::unknown;
    }
    if (!confirmed && told->resolved)
        confirmed = true;
    if (!confirmed && isValidServerSaleId(sale.localSaleId)) {
        told->resolved = co_await SaleRequests::getSaleById(sale.localSaleId.trimmed());
        if (endedFor(hooks)) {
            told->ended = true;
            co_return SentWrite::unknown();
        }
        confirmed = told->resolved.has_value();
    }
    // A look-alike under the reference (the same amount dated another day) leaves the sale
    // unknown even after a refusal: an earlier upload may have been recorded.
    bool lookAlike = false;
    if (!confirmed) {
        const ReferenceListing first =
            co_await listedOnBackend(serverReference.isEmpty() ? sale.localReference : serverReference, sale.identity);
        confirmed = first.outcome == WriteOutcome::done;
        lookAlike = first.lookAlike;
        if (!endedFor(hooks) && !confirmed && !serverReference.isEmpty() && serverReference != sale.localReference) {
            const ReferenceListing second = co_await listedOnBackend(sale.localReference, sale.identity);
            confirmed = second.outcome == WriteOutcome::done;
            lookAlike = lookAlike || second.lookAlike;
        }
        if (endedFor(hooks)) {
            told->ended = true;
            co_return SentWrite::unknown();
        }
    }
    qCInfo(appLog).noquote()
        << QStringLiteral("[SYNC] response isSuccess=%1 status=%2 salesId=%3 hasValidId=%4 confirmed=%5")
               .arg(response ? (response->isSuccess ? QStringLiteral("true") : QStringLiteral("false"))
                             : QStringLiteral("null"),
                    response ? nullable(response->status) : QStringLiteral("null"),
                    response ? response->salesId : QStringLiteral("null"),
                    hasValidId ? QStringLiteral("true") : QStringLiteral("false"),
                    confirmed ? QStringLiteral("true") : QStringLiteral("false"));
    if (confirmed) {
        Json held = response ? response->toMap() : Json::object();
        co_return SentWrite::done(std::move(held));
    }
    if (unanswered || told->serverIdUnanswered || lookAlike)
        co_return SentWrite::unknown(sent.status);
    // A readable answer that the sale was not taken (a refusal status with the backend's words,
    // or an answer that is not a success), and no check finds it: refused.
    co_return SentWrite::refused(response ? response->message.trimmed() : sent.reason, sent.status);
}

} // namespace

WriteOrder order(OfflineSaleSend sale, std::shared_ptr<OfflineSaleAnswer> told, OfflineSaleHooks hooks)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(OfflineSaleWrite::kind);
    order.target = target(sale.key);
    order.identity = sale.identity.toIdentity(sale.localReference);
    // The checks right after the answer are the send's own; an unknown sale is the checker's
    // from then on (one look-up at a time, growing pauses).
    order.lookUpAtOnce = false;
    order.send = [sale = std::move(sale), told = std::move(told), hooks = std::move(hooks)](Json) {
        return sendAndCheck(sale, told, hooks);
    };
    return order;
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(OfflineSaleWrite::kind, "La vente hors ligne", true, "The offline sale");
    kind.lookUp = [](UnsettledWrite write) { return lookUpQueuedSale(write.identity); };
    kind.leavesOnlyOnEvidence = true;
    return kind;
}

} // namespace OfflineSaleWrite
