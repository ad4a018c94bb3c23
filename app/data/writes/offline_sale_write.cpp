#include "app/data/writes/offline_sale_write.h"

#include "app/data/requests/api_requests.h"
#include "app/data/writes/write_kinds.h"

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

QCoro::Task<WriteOutcome> findOnce(QString reference, OfflineSaleIdentity sale)
{
    // Absent once the search by reference answered without it (the reports only add to it).
    const WriteLookUp<TransactionResponseModel> searched = co_await ApiRequests::lookUpSaleByReference(reference);
    const std::optional<TransactionResponseModel>& found = searched.record;
    const bool answered = searched.known();
    if (found && found->isSuccess) {
        const std::optional<SaleHistoryModel>& detail = found->saleHistoryDetail;
        const QString foundReference = detail ? detail->reference.trimmed() : norm(found->reference);
        const bool matches =
            foundReference == reference || (detail && detail->referenceTicket.trimmed() == reference);
        if (matches && (isValidServerSaleId(found->salesId) || detail)) {
            if (!sale.salesId.isEmpty() && found->salesId.trimmed() == sale.salesId)
                co_return WriteOutcome::done;
            if (detail && carriesSale(sale, detail->saleId, detail->totalAmount, detail->totalPaid, detail->date))
                co_return WriteOutcome::done;
        }
    }
    const QDate today = QDate::currentDate();
    for (const QDate& day : {today, QDateTime::currentDateTime().addSecs(-86400).date()}) {
        const QString date = dayText(day);
        const auto listed = co_await ApiRequests::getSalesReport(date, date);
        if (!listed)
            continue;
        for (const SaleHistoryModel& candidate : *listed) {
            if (listedWithReference(candidate, reference)
                && carriesSale(sale, candidate.saleId, candidate.totalAmount, candidate.totalPaid, candidate.date))
                co_return WriteOutcome::done;
        }
    }
    co_return answered ? WriteOutcome::notDone : WriteOutcome::unknown;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpQueuedSale(rec::Json identity)
{
    const OfflineSaleIdentity sale = OfflineSaleIdentity::fromIdentity(identity);
    const QString reference = rec::anyTextOr(rec::at(identity, "reference")).trimmed();
    // An id the backend named in an answer that did not tell: the sale may be held under it alone.
    const QString serverId = rec::anyTextOr(rec::at(identity, "serverSalesId")).trimmed();
    if (isValidServerSaleId(serverId)) {
        const WriteLookUp<SaleHistoryModel> byServerId = co_await ApiRequests::lookUpSaleById(serverId);
        if (byServerId.outcome == WriteOutcome::done && byServerId.record)
            co_return WriteLookUp<rec::Json>::found(byServerId.record->toMap());
        if (byServerId.outcome == WriteOutcome::unknown)
            co_return WriteLookUp<rec::Json>::noAnswer();
    }
    if (isValidServerSaleId(sale.salesId)) {
        const WriteLookUp<SaleHistoryModel> byId = co_await ApiRequests::lookUpSaleById(sale.salesId);
        if (byId.outcome == WriteOutcome::done && byId.record)
            co_return WriteLookUp<rec::Json>::found(byId.record->toMap());
        if (byId.outcome == WriteOutcome::unknown)
            co_return WriteLookUp<rec::Json>::noAnswer();
    }
    if (reference.isEmpty())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const WriteOutcome listed = co_await findOnce(reference, sale);
    if (listed == WriteOutcome::done)
        co_return WriteLookUp<rec::Json>::found(Json::object());
    co_return listed == WriteOutcome::notDone ? WriteLookUp<rec::Json>::absent() : WriteLookUp<rec::Json>::noAnswer();
}

WriteKind writeKind()
{
    WriteKind kind;
    kind.name = QString::fromLatin1(UnsettledKind::offlineSale);
    kind.french = QStringLiteral("La vente hors ligne");
    kind.feminine = true;
    kind.english = QStringLiteral("The offline sale");
    kind.lookUp = [](UnsettledWrite write) { return lookUpQueuedSale(write.identity); };
    return kind;
}

} // namespace OfflineSaleWrite
