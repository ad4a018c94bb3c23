// Sale and cash-in endpoints.
#include "app/data/requests/sale_requests.h"

#include "app/data/models/pos/sale_request_body.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/data/requests/sale_cancellation_log.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

using rec::Json;

namespace {

// Stands before the endpoints because they copy it while they are initialised, and constants of
// one file are set up in the order they are written.
const OkStatuses k200 = OkStatuses::only({200});
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

// The five operations marked "timed" wait at most `saleReplyTimeLimit` for their reply.
const Endpoint kCreateTransaction{"createTransaction", "POST", HostForm::Country,
                                  "BeneficiaireTransaction/CreateTransaction", kJsonBearer, k200, Rule401::DropClear};
const Endpoint kCashIn{"cashInSale", "POST", HostForm::Country, "BeneficiaireTransaction/CashInSale", kJsonBearer,
                       k200, Rule401::DropOnly};
const Endpoint kSaleById{"getSaleById", "GET", HostForm::Country, "TransactionsDays/GetSaleTransaction",
                         Header::Bearer, k200, Rule401::DropClear};
const Endpoint kSearchByReference{"searchSaleByReference", "GET", HostForm::Country,
                                  "BeneficiaireTransaction/SearchSaleByReference", kJsonBearer, k200,
                                  Rule401::DropClear};
const Endpoint kCancelPending{"cancelPendingSale", "POST", HostForm::Country,
                              "BeneficiaireTransaction/CancelPendingSale", kJsonBearer, k200, Rule401::DropOnly};
const Endpoint kUpdatePending{"updatePendingSaleProducts", "PUT", HostForm::Country,
                              "BeneficiaireTransaction/UpdatePendingSaleProducts", kJsonBearer, k200,
                              Rule401::DropOnly};
const Endpoint kCancel{"cancelTransaction", "POST", HostForm::Country, "BeneficiaireTransaction/CancelTransaction",
                       kJsonBearer, k200, Rule401::DropClear};
const Endpoint kChange{"getChange", "POST", HostForm::Country, "BeneficiaireTransaction/RenduMonnaie", kJsonBearer,
                       k200, Rule401::DropClear};
// The query is part of the path, so each read asks with the same two parameters and callers have
// nothing to add.
const Endpoint kCashierSales{"getSalesForCashier", "GET", HostForm::Country,
                             "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100", Header::Bearer,
                             k200, Rule401::DropOnly};
const Endpoint kTaxes{"getTaxes", "GET", HostForm::Country, "BeneficiarysTaxes/GetBeneficiarysTaxes", Header::Bearer,
                      k200, Rule401::DropClear};

// Takes the endpoint by value, so the shared constant keeps its own limit. `saleReplyTimeLimit` is
// read at each call, and a changed limit therefore holds from the next request on.
Endpoint timed(Endpoint endpoint)
{
    endpoint.timeout = saleReplyTimeLimit;
    return endpoint;
}

// A map's entries as "{key: value, key: value}" (texts unquoted, nested maps and lists alike).
QString entriesText(const Json& value)
{
    // Calls itself for each nested value until it meets a plain one. {"SaleId": "S1", "Products":
    // []} becomes {SaleId: S1, Products: []}, since joining no parts leaves just the brackets.
    QStringList parts;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << rec::fromStd(it.key()) + QStringLiteral(": ") + entriesText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        for (const Json& element : value)
            parts << entriesText(element);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return rec::displayText(value);
}

QString requestLine(const HttpReply& reply)
{
    return QString::fromLatin1(reply.method) + QLatin1Char(' ') + reply.address;
}

// <entries>\n<status>\n<METHOD address>\n<declared reply text>
QString bodyTrace(const Json& body, const HttpReply& reply)
{
    // The line break closes the entries, so that the status, address and reply text that follow
    // start on a line of their own.
    return RequestFrame::trace(entriesText(body) + QLatin1Char('\n'), reply);
}

// The backend's outcome of a sale creation or search: a JSON object read by the record reader.
TransactionResponseModel transactionResponseOf(const HttpReply& reply)
{
    // Exceptions are left to the caller, and what they come to depends on it:
    // lookUpSaleByReference answers noAnswer, readSaleByReference answers refused.
    const Json decoded = ReplyDecoder::declaredJson(reply);
    return TransactionResponseModel::fromMap(RequestFrame::expectObject(decoded));
}

// ---- sale cancellation -------------------------------------------------------------------------

// Developer log and cancellation file log alike.
void logCancellation(const QString& line)
{
    // Only the failure lines of sendSaleCancellation come through here; when a reply came, that
    // method writes its lines to the file log directly.
    developerLog(line);
    SaleCancellationLog::append(line);
}

// The sale and reference a cancellation is sent for.
struct CancellationTarget {
    // sendSaleCancellation trims both texts before it puts them here, so every key built from them
    // carries the same trimmed value.
    QString saleId;
    QString reference;
};

// The reply as a map with text keys, its message repaired; none when it is not a JSON object.
std::optional<Json> parsedCancellationReply(const QString& repairedText)
{
    // Malformed text and valid JSON that is no object both end as none, which readCancellation
    // turns into a single FormatError. Other kinds of exception pass through.
    try {
        Json parsed = rec::parse(repairedText);
        if (!parsed.is_object())
            return std::nullopt;
        // The iterator points into `parsed`, so the assignment below changes the very map that is
        // returned. A message that is absent or not a text is left as it is.
        const auto message = parsed.find("message");
        if (message != parsed.end() && message->is_string())
            *message = rec::toStd(ReplyDecoder::normalizeText(rec::fromStd(message->get<std::string>())));
        return parsed;
    } catch (const rec::FormatError&) {
        return std::nullopt;
    }
}

// The cancellation body: the sale id and the reference each under every name the backend reads.
Json cancellationEntries(const CancellationTarget& target, const QString& reason)
{
    // Gives eight entries: the id under two keys, the reference under four and the reason under
    // two. Nothing is dropped afterwards, so a key is present even when its value is empty.
    Json entries = Json::object();
    for (const char* key : {"SalesId", "SaleId"})
        entries[key] = rec::json(target.saleId);
    for (const char* key : {"SalesReference", "SaleReference", "ReferenceTicket", "Referenceticket"})
        entries[key] = rec::json(target.reference);
    for (const char* key : {"Motif", "Reason"})
        entries[key] = rec::json(reason);
    return entries;
}

} // namespace

// ---- sale creation and cash-in -----------------------------------------------------------------

QCoro::Task<SentWrite> SaleRequests::sendSale(CreateTransactionModel sale, DirectPaymentModel payment)
{
    // The body is built before anything is sent, in a try of its own: a failure here proves that
    // nothing left, and notSent may be answered. Once the request is on its way that could no
    // longer be said.
    QByteArray body;
    try {
        body = RequestFrame::jsonBody(saleRequestBody(sale, payment));
    } catch (const std::exception& error) {
        RequestFrame::logException(kCreateTransaction.name, error);
        co_return SentWrite::notSent();
    }
    // Tells a 200 that reports success from one that does not: the second becomes a refusal with
    // the backend's message. The record handed on is rebuilt from the model that was read, not the
    // raw reply.
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        const TransactionResponseModel answer = transactionResponseOf(reply);
        if (!answer.isSuccess)
            return WriteRefusal{answer.message};
        return answer.toMap();
    };
    // `read` is a local of this coroutine, so it lives until the awaited send has finished.
    co_return co_await sendWrite(timed(kCreateTransaction), {}, std::move(body), read);
}

QCoro::Task<SentWrite> SaleRequests::sendQueuedSale(CreateTransactionModel sale, DirectPaymentModel payment)
{
    // Kept as JSON rather than bytes, because it is used twice: once stripped for the trace and
    // once whole for the request.
    Json body;
    try {
        body = saleRequestBody(sale, payment);
    } catch (const std::exception& error) {
        RequestFrame::logException(kCreateTransaction.name, error);
        co_return SentWrite::notSent();
    }
    // This copy is for the trace alone; the request below carries the full body. Tracing `body`
    // itself would put the one-time codes in the developer trace.
    const Json traced = RequestFrame::withoutOneTimeCodes(body);
    // Unlike the reader in sendSale, this one does not look at isSuccess, so an answer that says
    // false still comes back as a record and the caller has to check it. It holds its own copy of
    // the traced entries.
    const WriteReply::Reader read = [traced](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        // Traced before the reply is read, so that a reply that fails to read is in the trace as
        // well.
        developerTrace(bodyTrace(traced, reply));
        return transactionResponseOf(reply).toMap();
    };
    co_return co_await sendWrite(timed(kCreateTransaction), {}, RequestFrame::jsonBody(body), read);
}

namespace {

// A cash-in's body; absent and empty arguments are not sent.
Json cashInBody(const QString& saleId, std::optional<double> amount, std::optional<bool> isGift,
                const std::optional<QString>& loyaltyCardReference, const std::optional<QString>& method,
                const std::optional<QString>& paymentReference, const std::optional<QString>& transactionTypeCode)
{
    Json body = Json::object();
    body["Transactiontypecode"] = rec::json(transactionTypeCode);
    body["Amount"] = rec::json(amount); // a real: 7500 goes out as 7500.0
    body["Method"] = rec::json(method);
    body["PaymentReference"] = rec::json(paymentReference);
    body["IsGift"] = rec::json(isGift);
    body["LoyaltyCardReference"] = rec::json(loyaltyCardReference);
    // Runs before the sale id is set, so the id is sent even when it is empty, while the other
    // entries go only when they hold something. With just the amount 7500 and the sale S1, the
    // body is {"Amount": 7500.0, "SaleId": "S1"}.
    rec::dropAbsent(body, true);
    body["SaleId"] = rec::json(saleId);
    return body;
}

} // namespace

QCoro::Task<SentWrite> SaleRequests::sendCashIn(QString saleId, std::optional<double> amount, std::optional<bool> isGift,
                                               std::optional<QString> loyaltyCardReference, std::optional<QString> method,
                                               std::optional<QString> paymentReference, std::optional<QString> transactionTypeCode)
{
    const Json body = cashInBody(saleId, amount, isGift, loyaltyCardReference, method, paymentReference, transactionTypeCode);
    co_return co_await sendWrite(timed(kCashIn), {}, RequestFrame::jsonBody(body), [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        // The text is fetched apart from the JSON because it serves twice: for the trace, written
        // before any check can throw, and for CashInSaleResult, which reads from text.
        const QString text = ReplyDecoder::declaredText(reply);
        developerTrace(QStringLiteral("cashInSale\n") + QString::number(reply.status) + QLatin1Char('\n') + text);
        Json answer = ReplyDecoder::declaredJson(reply);
        // The flag is checked on the decoded reply before the result is built, so that a missing
        // flag, or one sent as text, is thrown and taken neither for a success nor for a refusal.
        // The order of the tests matters: the key is looked for only in an object, and its value
        // read only when it is there.
        if (!answer.is_object() || !answer.contains("isSuccess") || !answer["isSuccess"].is_boolean())
            throw rec::FormatError("the reply has no isSuccess flag");
        const CashInSaleResult result = CashInSaleResult::fromResponse(text);
        if (!result.isSuccess)
            return WriteRefusal{result.message};
        // The decoded reply itself is the record, not `result`, so callers get every field the
        // backend sent.
        return answer;
    });
}

// ---- look-ups ----------------------------------------------------------------------------------

QCoro::Task<std::optional<SaleHistoryModel>> SaleRequests::getSaleById(QString saleId)
{
    // Hands back the task of onSuccess without being a coroutine itself; the id is moved into the
    // path suffix. A missing sale and a failed read look the same in this result, and
    // lookUpSaleById is the one that tells them apart.
    return ReplyReading::onSuccess(
        kSaleById, [](const HttpReply& reply) { return SaleHistoryModel::fromJson(ReplyDecoder::declaredText(reply)); },
        std::nullopt, ReplyReading::PathSuffix::identifier(std::move(saleId)));
}

QCoro::Task<WriteLookUp<SaleHistoryModel>> SaleRequests::lookUpSaleById(QString saleId)
{
    try {
        // The segment is built inside the try, so an id that cannot be put in an address also ends
        // as noAnswer.
        const FrameReply r = co_await RequestFrame::call(kSaleById, RequestFrame::segment(saleId.trimmed()));
        // Tested before `ok`: 404 is not among the accepted statuses, and without this line it
        // would fall through to noAnswer. It is the one way to absent, the answer that says the
        // backend does not hold the sale.
        if (r.reply.status == 404)
            co_return WriteLookUp<SaleHistoryModel>::absent();
        if (r.ok) {
            SaleHistoryModel sale = SaleHistoryModel::fromJson(ReplyDecoder::declaredText(r.reply));
            // A 200 whose sale has a blank id proves nothing about the sale asked for, so it goes
            // on to noAnswer and not to found or absent.
            if (!sale.saleId.trimmed().isEmpty())
                co_return WriteLookUp<SaleHistoryModel>::found(std::move(sale));
        }
    } catch (const std::exception& error) {
        // Both a request that got no reply and a reply that could not be read arrive here; after
        // the log line they end as noAnswer.
        RequestFrame::logException(kSaleById.name, error);
    }
    co_return WriteLookUp<SaleHistoryModel>::noAnswer();
}

QCoro::Task<std::optional<TransactionResponseModel>> SaleRequests::searchSaleByReference(QString reference)
{
    // Keeps the record alone, so a caller cannot tell a sale that is absent from a search that was
    // not answered. Code that must know the difference uses lookUpSaleByReference.
    const WriteLookUp<TransactionResponseModel> held = co_await lookUpSaleByReference(std::move(reference));
    co_return held.record;
}

QCoro::Task<WriteLookUp<TransactionResponseModel>> SaleRequests::lookUpSaleByReference(QString reference)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kSearchByReference, RequestFrame::segment(reference));
        // Comes before the status is looked at, so that a 404 or a server error is traced like a
        // success.
        developerTrace(RequestFrame::trace({}, r.reply));
        if (r.reply.status == 404)
            co_return WriteLookUp<TransactionResponseModel>::absent();
        if (r.ok)
            co_return WriteLookUp<TransactionResponseModel>::found(transactionResponseOf(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(kSearchByReference.name, error);
    }
    co_return WriteLookUp<TransactionResponseModel>::noAnswer();
}

QCoro::Task<ReadResult<TransactionResponseModel>> SaleRequests::readSaleByReference(QString reference)
{
    // Built in its own try, apart from the request, so that a reference that cannot form an
    // address is told from a failure of the call, and nothing is sent for it.
    QString path;
    try {
        path = RequestFrame::segment(reference);
    } catch (const std::exception& error) {
        RequestFrame::logException(kSearchByReference.name, error); // no sale has such a reference
        co_return ReadResult<TransactionResponseModel>{std::nullopt, ReadFailure::refused};
    }
    try {
        const FrameReply r = co_await RequestFrame::call(kSearchByReference, path);
        developerTrace(RequestFrame::trace({}, r.reply));
        // Any status other than 200 goes past this line and is sorted by number: 503 gives
        // noReply, 404 gives refused. Here a sale that is not found is thus a refusal, not a value
        // of its own.
        if (r.ok)
            co_return ReadResult<TransactionResponseModel>{transactionResponseOf(r.reply), ReadFailure::none};
        // A server error or a gateway's answer: the search was not answered.
        co_return ReadResult<TransactionResponseModel>{
            std::nullopt, r.reply.status >= 500 ? ReadFailure::noReply : ReadFailure::refused};
    } catch (const TransportError& error) {
        // This handler has to stand before the one for std::exception, as the first that matches
        // is taken; the other way round a lost connection would be reported as refused.
        RequestFrame::logException(kSearchByReference.name, error);
        co_return ReadResult<TransactionResponseModel>{std::nullopt, ReadFailure::noReply};
    } catch (const std::exception& error) {
        // What is left is mostly a 200 whose text does not read: the backend did answer, so the
        // result is refused and not noReply.
        RequestFrame::logException(kSearchByReference.name, error);
    }
    co_return ReadResult<TransactionResponseModel>{std::nullopt, ReadFailure::refused};
}

// ---- cancellation of a recorded sale -----------------------------------------------------------

namespace {

// A cancellation's success reply: an empty body is the backend's plain "done"; an object's success
// flag tells, its message the backend's words; anything else does not read.
std::variant<Json, WriteRefusal> readCancellation(const HttpReply& reply)
{
    // Works on the repaired text rather than on the declared one, so that the message shown for a
    // refusal is legible.
    const QString repaired = ReplyDecoder::decodeBody(reply);
    // Has to come before the parsing, since empty text is not JSON and would be thrown as
    // unreadable. The empty object returned counts as done with no details.
    if (repaired.trimmed().isEmpty())
        return Json::object();
    std::optional<Json> parsed = parsedCancellationReply(repaired);
    if (!parsed)
        throw rec::FormatError("the cancellation's reply is not an object");
    // Looks under both spellings of the flag. The two comparisons leave a third way out: a missing
    // flag equals neither false nor true and is thrown, so that the cancellation counts neither as
    // done nor as refused.
    const Json flag = rec::untyped(rec::fallback(*parsed, {"isSuccess", "IsSuccess"}));
    if (flag == Json(false))
        return WriteRefusal{rec::anyText(rec::at(*parsed, "message")).value_or(QString())};
    if (flag != Json(true))
        throw rec::FormatError("the cancellation's reply has no success flag");
    return std::move(*parsed);
}

} // namespace

QCoro::Task<SentWrite> SaleRequests::sendSaleCancellation(QString saleId, QString reference, QString reason)
{
    // Trimmed once here, so that the request and the log lines show the same values.
    const CancellationTarget target{saleId.trimmed(), reference.trimmed()};
    const Json entries = cancellationEntries(target, reason);
    try {
        // Calls the frame directly instead of sendWrite, because the reply itself is needed for
        // the file log before it is judged. `kCancel` is not passed through `timed`, so it keeps
        // the time limit it was declared with.
        const FrameReply r = co_await RequestFrame::call(kCancel, {}, RequestFrame::jsonBody(entries));
        developerTrace(bodyTrace(entries, r.reply));
        // These four lines are written before the reply is judged, so a refused or unreadable
        // answer leaves its status, address, payload and body in the file too.
        SaleCancellationLog::append(QStringLiteral("[cancelTransaction] status=") + QString::number(r.reply.status));
        SaleCancellationLog::append(QStringLiteral("[cancelTransaction] request=") + requestLine(r.reply));
        SaleCancellationLog::append(QStringLiteral("[cancelTransaction] payload=") + entriesText(entries));
        SaleCancellationLog::append(QStringLiteral("[cancelTransaction] body=") + ReplyDecoder::decodeBody(r.reply));
        co_return WriteReply::judge(r.reply, r.ok, &readCancellation);
    } catch (const TransportError& error) {
        logCancellation(QStringLiteral("Error in cancelTransaction: ") + QString::fromUtf8(error.what()));
        // A transport failure is judged from the error, since the request may have reached the
        // backend before the connection failed. The handler stands first because the general one
        // below would otherwise take these errors as well.
        co_return WriteReply::judge(error);
    } catch (const std::exception& error) {
        logCancellation(QStringLiteral("Error in cancelTransaction: ") + QString::fromUtf8(error.what()));
    }
    co_return SentWrite::notSent(); // the request could not be built: nothing left
}

QCoro::Task<SentWrite> SaleRequests::sendPendingSaleCancellation(QString saleId)
{
    // The id goes out as given, neither trimmed nor repeated under other names, and with no
    // reference or reason, unlike in sendSaleCancellation.
    Json body = Json::object();
    body["SaleId"] = rec::json(saleId);
    co_return co_await sendWrite(timed(kCancelPending), {}, RequestFrame::jsonBody(body), &WriteReply::readSuccessFlag);
}

QCoro::Task<SentWrite> SaleRequests::sendPendingSaleEdit(QString saleId, std::vector<SaleProduct> products)
{
    Json body = Json::object();
    body["SaleId"] = rec::json(saleId);
    // The lines are sent as one list, and the key is there even when the list is empty, since
    // nothing is dropped from this body.
    body["Products"] = rec::json(products);
    co_return co_await sendWrite(timed(kUpdatePending), {}, RequestFrame::jsonBody(body), &WriteReply::readSuccessFlag);
}

// ---- change, cashier desk and taxes ------------------------------------------------------------

QCoro::Task<SentWrite> SaleRequests::sendChangeCredit(QString loyaltyCardReference, double amount)
{
    Json body = Json::object();
    // The two keys differ in the case of their first letter and are sent exactly as written.
    body["customerCardReference"] = rec::json(loyaltyCardReference);
    body["Amount"] = rec::json(amount);
    // Sent without `timed`, so the limit of the sale requests does not apply here.
    co_return co_await sendWrite(kChange, {}, RequestFrame::jsonBody(body), &WriteReply::readSuccessFlag);
}

QCoro::Task<ReadResult<std::vector<CashierSaleItem>>> SaleRequests::readSalesForCashier()
{
    // Held in a local so that it outlives the wait for the reply.
    const Endpoint endpoint = timed(kCashierSales);
    ReadResult<std::vector<CashierSaleItem>> read = co_await ReplyReading::readReply(endpoint, [](const HttpReply& reply) {
        return CashierSaleItem::listFromResponse(ReplyDecoder::declaredText(reply));
    });
    co_return read;
}

QCoro::Task<std::optional<std::vector<TaxModel>>> SaleRequests::getTaxes()
{
    // Returns the task as it is; the endpoint and the record reader are both static, so nothing it
    // refers to can go away while it runs.
    return RequestSteps::fetchBareList(kTaxes, &TaxModel::fromMap);
}
