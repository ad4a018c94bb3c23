#include "app/data/writes/cart_sale_write.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/write_kinds.h"
#include "app/data/writes/write_pipeline.h"
#include "app/utils/now_source.h"
#include "app/utils/typed_amount.h"

#include <QCryptographicHash>
#include <QDebug>

#include <stdexcept>

using rec::Json;

namespace {

Json linesJson(const std::vector<SaleProduct>& lines)
{
    Json out = Json::array();
    for (const SaleProduct& line : lines)
        out.push_back(line.toMap());
    return out;
}

std::vector<SaleProduct> linesOf(const Json& identity, const char* key)
{
    std::vector<SaleProduct> out;
    const auto found = identity.find(key);
    if (found == identity.end() || !found->is_array())
        throw std::runtime_error(std::string("a sale's identity without its ") + key);
    for (const Json& line : *found)
        out.push_back(SaleProduct::fromMap(line));
    return out;
}

QString textAt(const Json& identity, const char* key)
{
    return rec::anyTextOr(rec::at(identity, key));
}

// The answer of a sale found in a report, as if the backend had answered its create request.
TransactionResponseModel answerOfReportedSale(const SaleHistoryModel& sale)
{
    TransactionResponseModel answer;
    answer.isSuccess = true;
    answer.status = sale.statusCode;
    answer.message = Texts::saleRecorded();
    answer.transactionDate = sale.date;
    answer.reference = sale.reference;
    answer.salesId = sale.saleId;
    answer.resteTransaction = sale.remainingAmount;
    answer.saleHistoryDetail = sale;
    return answer;
}

} // namespace

rec::Json CartSaleSent::toIdentity() const
{
    Json identity = Json::object();
    identity["typeCode"] = rec::toStd(typeCode);
    identity["method"] = rec::toStd(method);
    identity["paymentReference"] = rec::toStd(paymentReference);
    identity["saleType"] = rec::toStd(enumName(saleType));
    identity["amount"] = amount;
    identity["total"] = total;
    identity["lines"] = linesJson(lines);
    identity["cartLines"] = linesJson(cartLines);
    if (since.isValid())
        identity["backendSince"] = rec::toStd(since.toUTC().toString(Qt::ISODateWithMs));
    identity["sellerNames"] = Json::array();
    for (const QString& name : sellerNames)
        identity["sellerNames"].push_back(rec::toStd(name));
    identity["cartId"] = rec::toStd(cartId);
    if (customerId)
        identity["customerId"] = rec::toStd(*customerId);
    identity["customerName"] = rec::toStd(customerName);
    if (amountGiven)
        identity["amountGiven"] = *amountGiven;
    if (changeCredit)
        identity["changeCredit"] = Json{{"cardReference", rec::toStd(changeCredit->cardReference)},
                                        {"amount", changeCredit->amount}};
    return identity;
}

CartSaleSent CartSaleSent::fromIdentity(const rec::Json& identity)
{
    if (!identity.is_object())
        throw std::runtime_error("a sale's identity that is not an object");
    CartSaleSent sent;
    sent.typeCode = textAt(identity, "typeCode");
    sent.method = textAt(identity, "method");
    sent.paymentReference = textAt(identity, "paymentReference");
    sent.saleType = enumFromName<PosSaleType>(textAt(identity, "saleType")).value_or(PosSaleType::normal);
    sent.amount = rec::optReal(rec::at(identity, "amount")).value_or(0.0);
    const std::optional<double> total = rec::optReal(rec::at(identity, "total"));
    if (!total)
        throw std::runtime_error("a sale's identity without its total");
    sent.total = *total;
    sent.lines = linesOf(identity, "lines");
    sent.cartLines = linesOf(identity, "cartLines");
    // The backend's clock read just before the send (the pipeline's), else none: the till's own
    // clock says nothing of when the backend dated the sale.
    if (const std::optional<QDateTime> since = rec::parseIsoDate(textAt(identity, "backendSince")))
        sent.since = *since;
    sent.sellerNames = rec::textList(rec::at(identity, "sellerNames")).value_or(QStringList());
    sent.cartId = textAt(identity, "cartId");
    sent.customerId = rec::anyText(rec::at(identity, "customerId"), true);
    sent.customerName = textAt(identity, "customerName");
    // An amount; a sale entered by an earlier version kept the field's text.
    if (const auto given = identity.find("amountGiven"); given != identity.end() && given->is_string())
        sent.amountGiven = TypedAmount::value(rec::fromStd(given->get<std::string>()));
    else
        sent.amountGiven = rec::optReal(rec::at(identity, "amountGiven"));
    if (const auto credit = identity.find("changeCredit"); credit != identity.end() && credit->is_object()) {
        const QString card = textAt(*credit, "cardReference");
        const double amount = rec::optReal(rec::at(*credit, "amount")).value_or(0.0);
        if (!card.isEmpty() && amount > 0)
            sent.changeCredit = ChangeCredit{card, amount};
    }
    return sent;
}

UnansweredSaleAttempt CartSaleSent::attempt() const
{
    return UnansweredSaleAttempt{lines, total, since, sellerNames};
}

QString cartSaleTarget(const std::vector<SaleProduct>& cartLines)
{
    QByteArray sold;
    for (const auto& [productId, quantity] : soldQuantitiesOf(cartLines))
        sold += productId.toUtf8() + '\x1f' + QByteArray::number(quantity, 'g', 12) + '\x1e';
    return QStringLiteral("cartSale:")
        + QString::fromLatin1(QCryptographicHash::hash(sold, QCryptographicHash::Sha256).toHex().left(24));
}

QCoro::Task<WriteLookUp<TransactionResponseModel>> lookUpCartSale(CartSaleSent sent)
{
    if (sent.typeCode == QLatin1String("01") && !sent.paymentReference.trimmed().isEmpty()) {
        // A push is told by its own payment reference.
        const WriteLookUp<TransactionResponseModel> searched = co_await SaleRequests::lookUpSaleByReference(sent.paymentReference);
        if (searched.outcome == WriteOutcome::done && searched.record) {
            if (searched.record->isSuccess && !searched.record->salesId.isEmpty())
                co_return searched;
            co_return WriteLookUp<TransactionResponseModel>::absent(); // the backend says it holds none
        }
        co_return searched.outcome == WriteOutcome::notDone ? WriteLookUp<TransactionResponseModel>::absent()
                                                              : WriteLookUp<TransactionResponseModel>::noAnswer();
    }
    // The reports from the day the sale left to today.
    // Without the backend's moment, yesterday's report too: the backend's day may not be the till's.
    const QDate firstDay = sent.since.isValid() ? sent.since.toLocalTime().date() : currentLocalDateTime().date().addDays(-1);
    const QString first = firstDay.toString(QStringLiteral("yyyy-MM-dd"));
    const QString today = currentLocalDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    const std::optional<std::vector<SaleHistoryModel>> report =
        co_await ReportRequests::getSalesReport(first, std::max(first, today));
    if (!report)
        co_return WriteLookUp<TransactionResponseModel>::noAnswer();
    std::vector<SaleHistoryModel> candidates = salesMatchingAttempt(*report, sent.attempt());
    // A sale another write of this till was found to be is not this one.
    if (const UnsettledWrites* record = UnsettledWrites::existing()) {
        std::erase_if(candidates, [record](const SaleHistoryModel& sale) {
            return record->isClaimed(QString::fromLatin1(CartSaleWrite::kind), sale.saleId);
        });
    }
    if (candidates.empty())
        co_return WriteLookUp<TransactionResponseModel>::absent();
    if (candidates.size() > 1) {
        qWarning().noquote() << QStringLiteral("Unanswered sale: %1 matching sales in the report, none taken").arg(candidates.size());
        co_return WriteLookUp<TransactionResponseModel>::noAnswer();
    }
    // The one sale of the report with these lines, total and seller since it left. Nothing the
    // backend records of a sale tells which till sold it (another till under the same seller may
    // have sold the same cart meanwhile, and its claim is its own): it is never taken as this
    // till's by itself; the merchant tells.
    co_return WriteLookUp<TransactionResponseModel>::lookAlike(answerOfReportedSale(candidates.front()));
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpCartSaleWrite(rec::Json identity)
{
    std::optional<CartSaleSent> sent;
    try {
        sent = CartSaleSent::fromIdentity(identity);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("A sale of the record cannot be looked up: %1").arg(QString::fromUtf8(error.what()));
        co_return WriteLookUp<rec::Json>::noAnswer();
    }
    const WriteLookUp<TransactionResponseModel> held = co_await lookUpCartSale(std::move(*sent));
    WriteLookUp<rec::Json> told{held.outcome, held.record ? std::optional<rec::Json>(held.record->toMap()) : std::nullopt};
    told.ambiguous = held.ambiguous;
    co_return told;
}

namespace CartSaleWrite {

WriteKind writeKind()
{
    WriteKind kind = WriteKind::named(CartSaleWrite::kind, "La vente", true, "The sale");
    kind.askedByItsScreen = true; // its screen asks before sending on its target again
    kind.datedByBackend = true;
    kind.lookUp = [](UnsettledWrite write) { return lookUpCartSaleWrite(write.identity); };
    kind.recordIdOf = [](const rec::Json& record) { return rec::anyTextOr(rec::at(record, "salesId")).trimmed(); };
    kind.hasFollowUp = true; // its receipt, and the balance of a multi-payment sale
    return kind;
}

WriteOrder order(const CartSaleSent& sent, const std::vector<SaleProduct>& cartLines, const CreateTransactionModel& sale,
                 const DirectPaymentModel& payment)
{
    WriteOrder order;
    order.kind = QString::fromLatin1(kind);
    order.target = cartSaleTarget(cartLines);
    order.identity = sent.toIdentity();
    order.send = [sale, payment](rec::Json) { return SaleRequests::sendSale(sale, payment); };
    return order;
}

} // namespace CartSaleWrite

std::optional<TransactionResponseModel> answerOfWrite(const rec::Json& record)
{
    if (!record.is_object() || record.empty())
        return std::nullopt;
    try {
        return TransactionResponseModel::fromMap(record);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("A found sale's answer does not read: %1").arg(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}
