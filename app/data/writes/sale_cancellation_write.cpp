/*
 * Builds the cancellation of a recorded sale and that of a pending one, and finds out later, by
 * reading the sale, whether it took effect. Both share one kind and one target, so the identity's
 * "pending" flag is what tells lookUp how to take a sale that is no longer there. Status code "02"
 * marks a cancelled sale: isCancelled tests for it and cancelledSale sets it on the sale shown.
 */
#include "app/data/writes/sale_cancellation_write.h"

#include "app/data/requests/sale_requests.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/write_kinds.h"

namespace {

QString saleIdIn(const rec::Json& identity)
{
    return QString::fromStdString(identity.value("saleId", std::string())).trimmed();
}

QCoro::Task<std::optional<rec::Json>> stateBefore(rec::Json identity)
{
    const QString saleId = saleIdIn(identity);
    if (saleId.isEmpty())
        co_return std::nullopt;
    const WriteLookUp<SaleHistoryModel> held = co_await SaleRequests::lookUpSaleById(saleId);
    // The record must carry the id asked for, or the status of another sale would be kept as this
    // one's evidence.
    if (!held.record || held.record->saleId.trimmed() != saleId)
        co_return std::nullopt;
    co_return rec::Json{{"statusCode", held.record->statusCode.toStdString()}};
}

} // namespace

namespace SaleCancellationWrite {

QString target(const QString& saleId)
{
    return salePaymentTarget(saleId);
}

rec::Json identity(const QString& saleId, bool pending)
{
    return rec::Json{{"saleId", saleId.trimmed().toStdString()}, {"pending", pending}};
}

QCoro::Task<QString> saleIdOf(QString saleId, QString reference)
{
    reference = reference.trimmed();
    if (reference.isEmpty())
        co_return saleId.trimmed();
    // Only the sale that carries this reference: another sale, a refusal or a record without an
    // id never takes the place of the sale shown.
    const std::optional<TransactionResponseModel> found = co_await SaleRequests::searchSaleByReference(reference);
    if (found && found->isSuccess && !found->salesId.trimmed().isEmpty() && found->reference.value_or(QString()).trimmed() == reference)
        co_return found->salesId.trimmed();
    co_return saleId.trimmed();
}

bool isCancelled(const SaleHistoryModel& sale)
{
    return sale.statusCode.trimmed() == QLatin1String("02");
}

WriteOrder recordedOrder(const QString& saleId, const QString& reference, const QString& reason)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(SaleCancellationWrite::kind);
    order.target = target(saleId);
    order.identity = identity(saleId, false);
    // The texts are captured by copy, because the pipeline may call this after the caller's own
    // strings are gone.
    order.send = [saleId, reference, reason](rec::Json) { return SaleRequests::sendSaleCancellation(saleId, reference, reason); };
    return order;
}

WriteOrder pendingOrder(const QString& saleId)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(SaleCancellationWrite::kind);
    order.target = target(saleId);
    order.identity = identity(saleId, true);
    order.send = [saleId](rec::Json) { return SaleRequests::sendPendingSaleCancellation(saleId); };
    return order;
}

SaleHistoryModel cancelledSale(const rec::Json& record, SaleHistoryModel shown)
{
    if (record.is_object() && record.contains("saleId")) {
        try {
            SaleHistoryModel read = SaleHistoryModel::fromMap(record);
            // The record replaces the sale shown only when it is the same sale and already
            // cancelled; otherwise the sale shown keeps all its content and only its status
            // changes.
            if (read.saleId.trimmed() == shown.saleId.trimmed() && isCancelled(read))
                return read;
        } catch (const std::exception&) {
            // What the look-up held does not read: the sale shown, marked cancelled.
        }
    }
    shown.statusCode = QStringLiteral("02");
    return shown;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const QString saleId = saleIdIn(write.identity);
    if (saleId.isEmpty())
        co_return WriteLookUp<rec::Json>::noAnswer();
    // An identity without the flag counts as a recorded sale, for which a missing sale proves
    // nothing.
    const bool pending = write.identity.value("pending", false);
    const WriteLookUp<SaleHistoryModel> held = co_await SaleRequests::lookUpSaleById(saleId);
    // This test has to come before the one on the record, which would turn a removed pending sale
    // into no answer.
    if (held.outcome == WriteOutcome::notDone) {
        // A pending sale's cancellation removes it; a recorded sale is never removed.
        if (pending)
            co_return WriteLookUp<rec::Json>::found(rec::Json{{"saleId", saleId.toStdString()}, {"statusCode", "02"}});
        co_return WriteLookUp<rec::Json>::noAnswer();
    }
    if (!held.record || held.record->saleId.trimmed() != saleId)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (isCancelled(*held.record))
        co_return WriteLookUp<rec::Json>::found(held.record->toMap());
    // The right sale was read and is not cancelled, so the cancellation is reported as not done
    // rather than unknown.
    co_return WriteLookUp<rec::Json>::absent();
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(SaleCancellationWrite::kind, "L'annulation de la vente", true, "The sale's cancellation");
    kind.readBefore = &stateBefore;
    kind.lookUp = &lookUp;
    return kind;
}

} // namespace SaleCancellationWrite
