/*
 * Describes an edit of a sale's lines to the write pipeline and tells, when its answer was lost,
 * whether the backend applied it. The lines sent, those held before and those held now are all
 * reduced to the same sorted pairs of product and quantity, so that plain equality decides. A
 * separate reader takes the edited sale out of a reply.
 */
#include "app/data/writes/pending_sale_edit_write.h"

#include "app/data/requests/sale_requests.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/app_log.h"

#include <algorithm>
#include <cmath>

namespace {

// A sale's lines as what an edit sets: each product with its quantity (in thousandths), sorted.
rec::Json keysOf(std::vector<std::pair<std::string, qint64>> keys)
{
    // Sorting makes the order of the lines irrelevant. Lines are not merged: a product on two
    // lines of 1 differs from the same product on one line of 2.
    std::sort(keys.begin(), keys.end());
    rec::Json out = rec::Json::array();
    for (const auto& key : keys)
        out.push_back(rec::Json::array({key.first, key.second}));
    return out;
}

// Whole thousandths compare exactly where doubles may not: 0.3 and 0.1 + 0.2 both give 300. A
// quantity that is not finite counts as 0.
qint64 thousandths(double quantity)
{
    return std::isfinite(quantity) ? qRound64(quantity * 1000) : 0;
}

rec::Json keysOf(const SaleHistoryModel& sale)
{
    std::vector<std::pair<std::string, qint64>> keys;
    for (const SoldProductModel& line : sale.salesProducts)
        keys.emplace_back(line.productId.trimmed().toStdString(), thousandths(line.quantity.toDouble()));
    return keysOf(std::move(keys));
}

QString saleIdIn(const rec::Json& identity)
{
    return QString::fromStdString(identity.value("saleId", std::string())).trimmed();
}

// Expects an id already trimmed, since only the answer's id is trimmed before the two are
// compared. A sale that comes back under another id counts as no answer, so its lines are never
// taken for this one's.
QCoro::Task<std::optional<SaleHistoryModel>> saleNow(QString saleId)
{
    if (saleId.isEmpty())
        co_return std::nullopt;
    WriteLookUp<SaleHistoryModel> held = co_await SaleRequests::lookUpSaleById(saleId);
    if (!held.record || held.record->saleId.trimmed() != saleId)
        co_return std::nullopt;
    co_return std::move(held.record);
}

QCoro::Task<std::optional<rec::Json>> linesBefore(rec::Json identity)
{
    const std::optional<SaleHistoryModel> sale = co_await saleNow(saleIdIn(identity));
    if (!sale)
        co_return std::nullopt;
    co_return rec::Json{{"lines", keysOf(*sale)}};
}

} // namespace

namespace PendingSaleEditWrite {

QString target(const QString& saleId)
{
    return salePaymentTarget(saleId);
}

// Must trim and round exactly as is done for a sale read from the backend; if one side changed
// alone, an applied edit would no longer be recognised.
rec::Json identity(const QString& saleId, const std::vector<SaleProduct>& lines)
{
    std::vector<std::pair<std::string, qint64>> keys;
    for (const SaleProduct& line : lines)
        keys.emplace_back(line.productId.trimmed().toStdString(), thousandths(line.quantity.toDouble()));
    return rec::Json{{"saleId", saleId.trimmed().toStdString()}, {"lines", keysOf(std::move(keys))}};
}

std::optional<SaleHistoryModel> saleOf(const rec::Json& record, const QString& saleId)
{
    if (!record.is_object())
        return std::nullopt;
    rec::Json sale = record;
    // The sale may be the record itself or sit under either spelling of the key; when both hold an
    // object, the second wins.
    for (const char* key : {"saleHistoryDetail", "SaleHistoryDetail"}) {
        if (const auto detail = record.find(key); detail != record.end() && detail->is_object())
            sale = *detail;
    }
    try {
        SaleHistoryModel read = SaleHistoryModel::fromMap(sale);
        // An empty id is refused even when the id asked for is empty too.
        if (read.saleId.trimmed() == saleId.trimmed() && !read.saleId.trimmed().isEmpty())
            return read;
    } catch (const std::exception& error) {
        qCInfo(appLog) << "The edited sale held by the reply does not read:" << error.what();
    }
    return std::nullopt;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUp(UnsettledWrite write)
{
    const auto before = write.identity.find("before");
    const auto sent = write.identity.find("lines");
    // Without the lines held before, an edit that was not applied could not be told from a sale
    // changed otherwise, so the backend is not even asked.
    if (before == write.identity.end() || !before->is_object() || !before->contains("lines") || sent == write.identity.end())
        co_return WriteLookUp<rec::Json>::noAnswer();
    const std::optional<SaleHistoryModel> sale = co_await saleNow(saleIdIn(write.identity));
    if (!sale)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const rec::Json now = keysOf(*sale);
    // The sent lines are compared first, so an edit that changes nothing counts as done. With
    // product A at 1000 before and 2000 sent, 2000 now is found, 1000 is absent, and 3000 gives no
    // answer, as something else changed the sale.
    if (now == *sent)
        co_return WriteLookUp<rec::Json>::found(sale->toMap());
    if (now == (*before)["lines"])
        co_return WriteLookUp<rec::Json>::absent();
    co_return WriteLookUp<rec::Json>::noAnswer();
}

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(PendingSaleEditWrite::kind, "La modification de la vente", true, "The sale's change");
    kind.readBefore = &linesBefore;
    kind.lookUp = &lookUp;
    return kind;
}

WriteOrder order(const QString& saleId, const std::vector<SaleProduct>& lines)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = target(saleId);
    order.identity = identity(saleId, lines);
    // The id and the lines are copied, as the send runs after the caller's references may be gone.
    order.send = [saleId, lines](rec::Json) { return SaleRequests::sendPendingSaleEdit(saleId, lines); };
    return order;
}

} // namespace PendingSaleEditWrite
