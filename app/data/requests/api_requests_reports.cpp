// Report, finance and cash-register endpoints.
#include "app/data/requests/api_requests.h"

#include "app/data/models/record_stream.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/reply_shapes.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/data/requests/sale_report_stream.h"
#include "app/utils/pool_job.h"
#include "app/utils/log_channels.h"
#include "app/utils/parallel_parts.h"

#include <QUrl>

#include <stdexcept>
#include <string_view>

using rec::Json;

namespace {

// Every row below accepts a 200 alone, so a 204 counts as a failure. This constant has to stay
// above the rows, which copy it in the order of their definition at start-up.
const OkStatuses k200 = OkStatuses::only({200});
// A report's sales are read in parts at once, of this many sales at least.
constexpr size_t kSalesPerPart = 250;
// A report's text is checked in runs of this many bytes at least.
constexpr size_t kBytesPerRun = size_t(1) << 20;
// For calls that send JSON with the bearer header. No row of this table sends the tenant header.
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

// Shared by getSalesReport, which returns the sales as records, and readSalesReport, which fills
// runs of texts. The second also hands the row's accepted statuses to its stream.
const Endpoint kSalesReport{"getSalesReport", "POST", HostForm::Country, "TransactionsDays/GetSalesReport",
                            kJsonBearer | Header::AcceptJson, k200, Rule401::DropClear};
const Endpoint kSalesReportBySeller{"getSalesReportBySeller", "POST", HostForm::Country,
                                    "TransactionsDays/GetSalesReportBySeller", kJsonBearer | Header::AcceptJson, k200,
                                    Rule401::DropClear};
// The sellers' list logs its failures under its older name.
const Endpoint kSellers{"getAllSellers", "GET", HostForm::Country, "TransactionsDays/BeneficiaryUsersAccountList",
                        Header::Bearer, k200, Rule401::DropClear};
const Endpoint kTodayCashIn{"getTodayCashIn", "GET", HostForm::Country, "transactionsDays/GetAllEncaissementByDay",
                            Header::Bearer, k200, Rule401::DropClear};
const Endpoint kAllCashIn{"getAllCashIn", "GET", HostForm::Country, "TransactionsDays/GetAllEncaissement",
                          Header::Bearer, k200, Rule401::DropClear};
const Endpoint kTodaySubscriptions{"getTodaySubscriptions", "GET", HostForm::Country,
                                   "transactionsDays/GetAllSubscriptionsByDay", Header::Bearer, k200,
                                   Rule401::DropClear};
const Endpoint kAllSubscriptions{"getAllSubscriptions", "GET", HostForm::Country,
                                 "TransactionsDays/GetAllSubscriptions", Header::Bearer, k200, Rule401::DropClear};
const Endpoint kFinanceSummary{"getFinanceSummary", "GET", HostForm::Country, "BeneficiaryFinance/GetSummary",
                               Header::Bearer, k200, Rule401::DropClear};
const Endpoint kFinances{"getFinances", "GET", HostForm::Country, "BeneficiaryFinance/GetFinances", Header::Bearer,
                         k200, Rule401::DropClear};
const Endpoint kAddFinance{"addFinance", "POST", HostForm::Country, "BeneficiaryFinance/AddFinance", kJsonBearer,
                           k200, Rule401::DropClear};
// A 404 is the answer "no open session" and leaves the signal alone: the rule is applied below.
const Endpoint kCurrentSession{"getCurrentCashRegisterSession", "GET", HostForm::Country,
                               "CashRegisterSession/GetCurrentSession", Header::Bearer, k200, Rule401::None};
// Two methods post to this row with the same body: sendOpenCashRegisterSession, which tells what
// became of the opening, and sendSessionOpening, which goes through sendWrite. The closing and
// cash movement rows below are shared by two methods in the same way.
const Endpoint kOpenSession{"openCashRegisterSession", "POST", HostForm::Country, "CashRegisterSession/OpenSession",
                            kJsonBearer, k200, Rule401::DropClear};
const Endpoint kCloseSession{"closeCashRegisterSession", "POST", HostForm::Country,
                             "CashRegisterSession/CloseSession", kJsonBearer, k200, Rule401::DropClear};
const Endpoint kCashMovement{"addCashRegisterTransaction", "POST", HostForm::Country,
                             "CashRegisterSession/AddTransaction", kJsonBearer, k200, Rule401::DropClear};
const Endpoint kAutomaticFlag{"getAutomaticCashRegister", "GET", HostForm::Country,
                              "Beneficiarys/GetIsAutomaticCashRegister", Header::Bearer, k200, Rule401::DropClear};
const Endpoint kSetAutomaticFlag{"updateAutomaticCashRegister", "PUT", HostForm::Country,
                                 "Beneficiarys/UpdateIsAutomaticCashRegister", kJsonBearer, k200, Rule401::DropClear};
const Endpoint kDoublePrint{"getAllowedDoublePrintValue", "GET", HostForm::Country,
                            "Beneficiarys/GetAllowedDoublePrintValue", kJsonBearer, k200, Rule401::DropClear};
const Endpoint kSetDoublePrint{"updateAllowedDoublePrint", "POST", HostForm::Country,
                               "Beneficiarys/UpdatedAllowedDoublePrint", kJsonBearer, k200, Rule401::DropClear};

// Used when the flag is read. updateAutomaticCashRegister writes the same key out by itself, so a
// change of spelling concerns both places.
constexpr std::string_view kAutomaticKey = "isAutomaticCashRegister";

// Writes a text entry only when it holds something.
void putWhenNotEmpty(Json& body, const char* key, const std::optional<QString>& value)
{
    // A missing value and an empty text look the same to the backend: the key is not in the body.
    if (value && !value->isEmpty())
        body[key] = rec::json(*value);
}

// The dates go out as the caller wrote them, without a check of their form or order. The two keys
// differ in their use of capitals and are sent exactly so.
QByteArray periodBody(const QString& startDate, const QString& endDate)
{
    Json body = Json::object();
    body["datedebut"] = rec::json(startDate);
    body["dateFin"] = rec::json(endDate);
    return RequestFrame::jsonBody(body);
}

// One element of a report's sales.
std::optional<SaleHistoryModel> saleOfReportElement(const Json& element)
{
    // Throws instead of skipping the element: a report with one sale silently missing would give
    // wrong totals. The reading in parts then gives no list, and salesOfReport falls back on the
    // strict reader for the error.
    if (!element.is_object())
        throw std::invalid_argument("not an object");
    return SaleHistoryModel::fromMap(element);
}

// The sales of a report read from its bytes in one pass, without the tree of the whole reply (a
// month of a busy shop is tens of megabytes, whose tree took ten times that): each sale's text is
// read into its record at once on several threads. None when the reply is not UTF-8 JSON that
// the scanner reads whole, or a sale does not read: the tree reader then gives the sales or the
// error.
std::optional<std::vector<SaleHistoryModel>> scannedSalesOfReport(const HttpReply& reply)
{
    // The elements found below are views into these bytes, not copies. The body must therefore
    // stay alive and unchanged until readInParts has returned.
    const std::optional<QByteArray> body = ReplyDecoder::declaredUtf8Body(reply);
    if (!body)
        return std::nullopt;
    const std::optional<std::vector<std::string_view>> elements =
        rec::memberArrayElements(std::string_view(body->constData(), size_t(body->size())), "sales");
    if (!elements)
        return std::nullopt;
    // Each view is parsed into a small tree of its own, so no tree of the whole reply exists at
    // any time. With at least 250 sales to a part, a report of 600 sales is split into two parts
    // at most, and one of 200 is read in one.
    return readInParts<SaleHistoryModel>(elements->size(), kSalesPerPart,
                                         [&elements](size_t i) { return saleOfReportElement(rec::elementTree((*elements)[i])); });
}

// A busy day or a period holds thousands of sales: they are read in parts at once.
std::vector<SaleHistoryModel> salesOfReport(const HttpReply& reply)
{
    // The scan is tried first. When it gives nothing, no verdict on the reply is implied: the tree
    // reading below starts again from the same bytes and decides between a list and an error.
    if (std::optional<std::vector<SaleHistoryModel>> scanned = scannedSalesOfReport(reply))
        return std::move(*scanned);
    const Json report = ReplyDecoder::declaredJson(reply);
    const rec::Value sales = rec::at(RequestFrame::expectObject(report), "sales");
    // A report without a list under "sales" has no elements to share out, so the strict reader is
    // left to decide what it gives for such a value.
    if (sales.absent() || !sales.json->is_array())
        return rec::strictList(sales, &SaleHistoryModel::fromMap);
    // Refers into the report held above, which stays alive until the parts have been read. The
    // parts only read this shared tree and do not change it.
    const Json& elements = *sales.json;
    std::optional<std::vector<SaleHistoryModel>> read =
        readInParts<SaleHistoryModel>(elements.size(), kSalesPerPart, [&elements](size_t i) { return saleOfReportElement(elements[i]); });
    // A list that does not read is read again in one pass, for the error it gives.
    return read ? std::move(*read) : rec::strictList(sales, &SaleHistoryModel::fromMap);
}

// The day's sales of a report as their texts, for a list that reads each one when it needs it. A
// report without its list of sales says nothing of them: it fails.
SaleTexts saleTextsOfReportReply(const HttpReply& reply)
{
    // Without a UTF-8 body, saleTextsOfReport receives a null pointer and a share of 1, together
    // with the function that decodes the reply into a tree. With one, kBytesPerRun limits the
    // split: a body of 5 MiB makes five runs at most.
    const std::optional<QByteArray> body = ReplyDecoder::declaredUtf8Body(reply);
    // A busy day is tens of megabytes: its sales are found in runs at once.
    return saleTextsOfReport(body ? &*body : nullptr, [&reply] { return ReplyDecoder::declaredJson(reply); },
                             body ? partsToShare(size_t(body->size()), kBytesPerRun) : 1, &runInParts);
}

template <typename Record>
Record declaredObject(const HttpReply& reply, Record (*read)(const Json&))
{
    // The tree is kept in a variable until the record has been read from it. A reply that is not
    // an object, or that the reader rejects, leaves as an exception, so callers need a catch or a
    // caller that has one.
    const Json object = ReplyDecoder::declaredJson(reply);
    return read(RequestFrame::expectObject(object));
}

template <typename Record>
auto declaredObjectOf(Record (*read)(const Json&))
{
    // Turns a reader of a JSON object into a reader of a whole reply, the form
    // ReplyReading::onSuccess takes. The function pointer is captured by value, so the result can
    // be kept after this call has returned.
    return [read](const HttpReply& reply) { return declaredObject(reply, read); };
}

bool doublePrintValueOf(const HttpReply& reply)
{
    return RequestSteps::bareBool(ReplyDecoder::declaredJson(reply));
}

// The flag "isAutomaticCashRegister" inside a value, when that value is an object holding one.
std::optional<bool> automaticFlagInside(const rec::Value& holder)
{
    // Must come before the line below, which follows holder.json: an absent value has nothing
    // there to follow.
    if (holder.absent())
        return std::nullopt;
    return rec::parseBool(rec::at(*holder.json, kAutomaticKey));
}

// The first place that gives a flag: the reply itself, its "isAutomaticCashRegister", then
// "data" and "result", each as a flag or as an object holding the flag.
std::optional<bool> automaticFlagOf(const Json& reply)
{
    // The tests look at whether there is a flag, not at its value, so a false ends the search just
    // as a true does. {"isAutomaticCashRegister": false, "data": true} therefore gives false.
    if (const std::optional<bool> flag = rec::parseBool(reply))
        return flag;
    if (const std::optional<bool> flag = automaticFlagInside(reply))
        return flag;
    // "data" is searched completely before "result", so it wins when both hold a flag. For
    // {"data": {"isAutomaticCashRegister": true}}, the two tests above find nothing, "data" is not
    // a flag itself, and the last test finds true inside it.
    for (const char* wrapper : {"data", "result"}) {
        const rec::Value inner = rec::at(reply, wrapper);
        if (const std::optional<bool> flag = rec::parseBool(inner))
            return flag;
        if (const std::optional<bool> flag = automaticFlagInside(inner))
            return flag;
    }
    return std::nullopt;
}

QString queryComponent(const QString& value)
{
    // Percent-encoding leaves plain ASCII, so fromLatin1 loses nothing. "10:30" becomes "10%3A30",
    // and a "+" becomes "%2B", which a server cannot mistake for a space.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// ---- sales reports -----------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<SaleHistoryModel>>> ApiRequests::getSalesReport(QString startDate,
                                                                                       QString endDate)
{
    // salesOfReport works on its reply argument alone and touches no member of this class, which
    // is what allows it to run in the background.
    co_return co_await ReplyReading::onSuccessInBackground(kSalesReport, &salesOfReport, periodBody(startDate, endDate),
                                                           ReplyReading::FreedMemory::keep);
}

QCoro::Task<ReadFailure> ApiRequests::readSalesReport(QString startDate, QString endDate, std::shared_ptr<SaleTextRuns> runs)
{
    // The verdict for an answered but not accepted status: neither branch below runs then, and
    // this value is returned as it stands.
    ReadFailure failure = ReadFailure::refused;
    try {
        const std::shared_ptr<SaleReportStream> stream = SaleReportStream::make(kSalesReport.ok, runs);
        const FrameReply r = co_await RequestFrame::call(kSalesReport, QString(), periodBody(startDate, endDate), stream);
        // The body went to the stream while it arrived, so only the closing step is left. finish()
        // comes before the verdict: if it throws, the catch below sets the failure instead.
        if (r.ok && r.reply.bodyStreamed) {
            stream->finish();
            failure = ReadFailure::none;
        } else if (r.ok) {
            // A body in another charset is read whole, off the UI thread.
            const HttpReply reply = r.reply;
            // The job holds its own copies of the reply and of the shared pointer to the runs, so
            // neither depends on this coroutine while another thread works on them. The coroutine
            // waits for the job, so the runs are filled before success is reported.
            const QFuture<void> read = inBackground([reply, runs] { addInRuns(saleTextsOfReportReply(reply), *runs); });
            co_await read;
            failure = ReadFailure::none;
        }
    } catch (const std::exception& error) {
        ReplyReading::logError(kSalesReport, nullptr, error);
        // Replaces the starting verdict by one that fits the exception, so the caller can tell a
        // connection that failed from a reply that could not be used.
        failure = ReplyReading::failureOf(error);
    }
    co_return failure;
}

QCoro::Task<std::optional<std::vector<SaleHistoryModel>>>
ApiRequests::getSalesReportBySeller(QString startDate, QString endDate, QString sellerId)
{
    // Repeats the two period keys of periodBody, which returns finished bytes to which the seller
    // could not be added. A change to those keys has to be made in both.
    Json body = Json::object();
    body["datedebut"] = rec::json(startDate);
    body["dateFin"] = rec::json(endDate);
    body["SellerId"] = rec::json(sellerId);
    co_return co_await ReplyReading::onSuccessInBackground(kSalesReportBySeller, &salesOfReport, RequestFrame::jsonBody(body),
                                                           ReplyReading::FreedMemory::keep);
}

QCoro::Task<std::optional<std::vector<CaissierModel>>> ApiRequests::getAllCaissiers()
{
    co_return co_await RequestSteps::fetchBareList(kSellers, &CaissierModel::fromMap);
}

// ---- cash-ins and subscriptions ----------------------------------------------------------------

QCoro::Task<std::optional<std::vector<TransactionModel>>> ApiRequests::getTodayCashIn()
{
    // No date is sent: the day is chosen by the endpoint's path. The full list below is read into
    // the same model.
    co_return co_await RequestSteps::fetchBareList(kTodayCashIn, &TransactionModel::fromMap);
}

QCoro::Task<std::optional<std::vector<TransactionModel>>> ApiRequests::getAllCashIn()
{
    co_return co_await RequestSteps::fetchBareList(kAllCashIn, &TransactionModel::fromMap);
}

QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> ApiRequests::getTodaySubscriptions()
{
    co_return co_await RequestSteps::fetchBareList(kTodaySubscriptions, &SubscriptionHistoryModel::fromMap);
}

QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> ApiRequests::getAllSubscriptions()
{
    co_return co_await RequestSteps::fetchBareList(kAllSubscriptions, &SubscriptionHistoryModel::fromMap);
}

// ---- finance -----------------------------------------------------------------------------------

QCoro::Task<std::optional<BeneficiaryFinanceSummary>> ApiRequests::getFinanceSummary(QString startDate,
                                                                                     QString endDate)
{
    // Starts with "?" because the text is appended to the path as it is. The dates are encoded one
    // by one, so an "&" or "=" inside a value cannot start another parameter.
    const QString query = QStringLiteral("?startDate=") + queryComponent(startDate) + QStringLiteral("&endDate=")
                          + queryComponent(endDate);
    co_return co_await ReplyReading::onSuccess(kFinanceSummary, declaredObjectOf(&BeneficiaryFinanceSummary::fromMap),
                                               std::nullopt, ReplyReading::PathSuffix::text(query));
}

QCoro::Task<ReadResult<std::vector<BeneficiaryFinanceModel>>> ApiRequests::readFinances()
{
    // Asks for the reply's text in its repaired form, where the other lists of this table take the
    // default. A switch to fetchBareList with two arguments would lose that.
    return RequestSteps::readBareList(kFinances, &BeneficiaryFinanceModel::fromMap, {}, RequestSteps::ReplyText::Repaired);
}

QCoro::Task<std::optional<std::vector<BeneficiaryFinanceModel>>> ApiRequests::getFinances()
{
    return valueOf(readFinances());
}

namespace {

Json financeBody(const rec::Number& amount, const QString& category, const QString& description, const QString& reference,
                 const std::optional<QString>& sessionId, const std::optional<QString>& storageLocationId, const QString& type)
{
    Json body = Json::object();
    // The storage location, amount and type are written in every body, even when no location is
    // given. The four texts after them appear only when they hold something.
    body["storagelocationid"] = rec::json(storageLocationId);
    body["amount"] = rec::json(amount);
    body["type"] = rec::json(type);
    putWhenNotEmpty(body, "category", category);
    putWhenNotEmpty(body, "description", description);
    putWhenNotEmpty(body, "reference", reference);
    putWhenNotEmpty(body, "sessionId", sessionId);
    return body;
}

// Shared by both ways of opening a session, so that the same arguments give the same request
// whichever method sends it.
Json openingBody(const std::optional<QString>& createdBy, const std::vector<rec::Json>& denominationDetails, const QString& deviceId,
                 const std::optional<QString>& notes, qint64 openingAmount)
{
    Json body = Json::object();
    body["deviceId"] = rec::json(deviceId);
    body["openingAmount"] = rec::json(openingAmount);
    putWhenNotEmpty(body, "createdBy", createdBy);
    putWhenNotEmpty(body, "notes", notes);
    if (!denominationDetails.empty()) // the list travels as JSON text inside the body
        body["denominationDetails"] = rec::toStd(rec::dump(rec::json(denominationDetails)));
    return body;
}

Json closingBody(const rec::Number& closingAmount, const std::optional<QString>& notes)
{
    Json body = Json::object();
    body["closingAmount"] = rec::json(closingAmount);
    putWhenNotEmpty(body, "notes", notes);
    return body;
}

// The finance operation's reply: its object, or a JSON text holding it (once or twice encoded);
// its success flag tells, as for any write.
std::variant<Json, WriteRefusal> readFinanceReply(const HttpReply& reply)
{
    // Decoded first only to learn its shape. An object or any other value that is not a text goes
    // on to the usual reader with the reply untouched.
    Json body = ReplyDecoder::decodeJsonResponse(reply);
    if (!body.is_string())
        return WriteReply::readSuccessFlag(reply);
    // Each turn removes one layer of encoding. A text holding an object is done after the first
    // turn; one encoded twice needs the second, and after that a value that is still a text is
    // passed on as it is. fromStd makes its own copy, so body can be overwritten from its own
    // content.
    for (int layer = 0; layer < 2 && body.is_string(); ++layer)
        body = rec::parse(rec::fromStd(body.get_ref<const std::string&>()));
    // Only the body is replaced in this copy: the status and the rest of the reply stay as
    // received, and readSuccessFlag applies the same rule as for a reply that came unwrapped.
    HttpReply unwrapped = reply;
    unwrapped.body = QByteArray::fromStdString(body.dump());
    return WriteReply::readSuccessFlag(unwrapped);
}

} // namespace

QCoro::Task<SentWrite> ApiRequests::sendFinance(rec::Number amount, QString category, QString description, QString reference,
                                                std::optional<QString> sessionId, std::optional<QString> storageLocationId,
                                                QString type)
{
    const Json body = financeBody(amount, category, description, reference, sessionId, storageLocationId, type);
    // The reader is the one point where this write differs from the others here: it accepts a
    // reply wrapped in a JSON text.
    co_return co_await sendWrite(kAddFinance, QString(), RequestFrame::jsonBody(body), &readFinanceReply);
}

// ---- cash-register session ---------------------------------------------------------------------

QCoro::Task<std::optional<CashRegisterSessionModel>> ApiRequests::getCurrentCashRegisterSession()
{
    // Nullopt covers both "no session is open" and "could not be found out".
    // lookUpCurrentCashRegisterSession keeps the two apart.
    try {
        const FrameReply r = co_await RequestFrame::call(kCurrentSession);
        // The row has no 401 rule of its own, so it is applied by hand, and it has to be repeated
        // wherever the row is used. It is left out for a 404 and for a reply marked
        // sessionBegunSince.
        if (r.reply.status != 404 && !r.sessionBegunSince)
            RequestFrame::apply401(Rule401::DropClear, r.reply.status, r.ok);
        if (r.ok)
            co_return declaredObject(r.reply, &CashRegisterSessionModel::fromMap);
    } catch (const std::exception& error) {
        RequestFrame::logException(kCurrentSession.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<WriteLookUp<CashRegisterSessionModel>> ApiRequests::lookUpCurrentCashRegisterSession()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kCurrentSession);
        // Tested before r.ok, because a 404 is not an accepted status and would otherwise end as
        // noAnswer. Here it is a firm answer: there is no open session.
        if (r.reply.status == 404)
            co_return WriteLookUp<CashRegisterSessionModel>::absent();
        if (!r.sessionBegunSince)
            RequestFrame::apply401(Rule401::DropClear, r.reply.status, r.ok);
        if (r.ok)
            co_return WriteLookUp<CashRegisterSessionModel>::found(declaredObject(r.reply, &CashRegisterSessionModel::fromMap));
    } catch (const std::exception& error) {
        RequestFrame::logException(kCurrentSession.name, error);
    }
    // Any other refused status ends here together with the exceptions. A 500, for example, means
    // that the state is not known, not that no session is open.
    co_return WriteLookUp<CashRegisterSessionModel>::noAnswer();
}

QCoro::Task<std::optional<CashRegisterSessionModel>>
ApiRequests::openCashRegisterSession(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                     QString deviceId, std::optional<QString> notes, qint64 openingAmount)
{
    const WriteLookUp<CashRegisterSessionModel> sent =
        co_await sendOpenCashRegisterSession(createdBy, std::move(denominationDetails), deviceId, notes, openingAmount);
    // Keeps the record alone: a refusal and a missing answer look the same from here. A caller
    // that wants to decide on a second try needs sendOpenCashRegisterSession.
    co_return sent.record;
}

QCoro::Task<WriteLookUp<CashRegisterSessionModel>>
ApiRequests::sendOpenCashRegisterSession(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                         QString deviceId, std::optional<QString> notes, qint64 openingAmount)
{
    try {
        const Json body = openingBody(createdBy, denominationDetails, deviceId, notes, openingAmount);
        const FrameReply r = co_await RequestFrame::call(kOpenSession, {}, RequestFrame::jsonBody(body));
        developerTrace(QStringLiteral("body : ") + rec::dump(body));
        developerTrace(RequestFrame::trace(QStringLiteral("openCashRegisterSession: "), r.reply));
        // Separates a no from a don't-know. A refusal by the backend is final, so another opening
        // can be sent; a gateway status leaves open whether the request reached the backend and
        // was carried out.
        if (!r.ok && !isGatewayStatus(r.reply.status))
            co_return WriteLookUp<CashRegisterSessionModel>::absent(); // an answered refusal: not opened
        if (!r.ok)
            co_return WriteLookUp<CashRegisterSessionModel>::noAnswer(); // a gateway's answer tells nothing
        // A 200 whose body does not read as a session throws here and ends as noAnswer, not as
        // absent: the session may well be open.
        co_return WriteLookUp<CashRegisterSessionModel>::found(declaredObject(r.reply, &CashRegisterSessionModel::fromMap));
    } catch (const TransportError& error) {
        RequestFrame::logException(kOpenSession.name, error);
        // An error after the request had left does not return here. It runs on to the end of the
        // method, where the answer is that nothing is known.
        if (error.neverSent())
            co_return WriteLookUp<CashRegisterSessionModel>::absent(); // it never left
    } catch (const std::exception& error) {
        RequestFrame::logException(kOpenSession.name, error);
    }
    co_return WriteLookUp<CashRegisterSessionModel>::noAnswer(); // no answer could be read: it may have opened
}

QCoro::Task<SentWrite> ApiRequests::sendSessionOpening(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                                       QString deviceId, std::optional<QString> notes, qint64 openingAmount)
{
    const Json body = openingBody(createdBy, denominationDetails, deviceId, notes, openingAmount);
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        // The reply is read into the model and written back as a map, so a body that is no session
        // throws instead of passing as a success. This reader gives no WriteRefusal of its own.
        return declaredObject(reply, &CashRegisterSessionModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kOpenSession, QString(), RequestFrame::jsonBody(body), read);
}

QCoro::Task<SentWrite> ApiRequests::sendSessionClosing(rec::Number closingAmount, std::optional<QString> notes)
{
    // The body comes from the same builder as in sendCloseCashRegisterSession. The reply is a
    // summary of the session, a different model from the one an opening returns.
    const Json body = closingBody(closingAmount, notes);
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        return declaredObject(reply, &CashRegisterSessionSummaryModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kCloseSession, QString(), RequestFrame::jsonBody(body), read);
}

QCoro::Task<std::optional<CashRegisterSessionSummaryModel>>
ApiRequests::closeCashRegisterSession(rec::Number closingAmount, std::optional<QString> notes)
{
    const WriteLookUp<CashRegisterSessionSummaryModel> sent = co_await sendCloseCashRegisterSession(closingAmount, notes);
    // As with the opening, the reason for a missing record is dropped here: nullopt does not prove
    // that the session is still open.
    co_return sent.record;
}

QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>
ApiRequests::sendCloseCashRegisterSession(rec::Number closingAmount, std::optional<QString> notes)
{
    const Json body = closingBody(closingAmount, notes);
    try {
        const FrameReply r = co_await RequestFrame::call(kCloseSession, QString(), RequestFrame::jsonBody(body));
        // The same split as for an opening: absent means the backend refused and the session was
        // not closed, while noAnswer calls for a look-up before the closing is sent again.
        if (!r.ok && !isGatewayStatus(r.reply.status))
            co_return WriteLookUp<CashRegisterSessionSummaryModel>::absent(); // an answered refusal: not closed
        if (!r.ok)
            co_return WriteLookUp<CashRegisterSessionSummaryModel>::noAnswer(); // a gateway's answer tells nothing
        co_return WriteLookUp<CashRegisterSessionSummaryModel>::found(
            declaredObject(r.reply, &CashRegisterSessionSummaryModel::fromMap));
    } catch (const TransportError& error) {
        RequestFrame::logException(kCloseSession.name, error);
        if (error.neverSent())
            co_return WriteLookUp<CashRegisterSessionSummaryModel>::absent(); // it never left
    } catch (const std::exception& error) {
        RequestFrame::logException(kCloseSession.name, error);
    }
    co_return WriteLookUp<CashRegisterSessionSummaryModel>::noAnswer(); // no answer could be read: it may have closed
}

QCoro::Task<std::optional<BeneficiaryFinanceModel>>
ApiRequests::addCashRegisterTransaction(rec::Number amount, std::optional<QString> description, QString type)
{
    const WriteLookUp<BeneficiaryFinanceModel> sent = co_await sendCashRegisterTransaction(amount, description, type);
    // Nullopt may hide a movement that was recorded without a readable answer, so it is no ground
    // for sending the amount again.
    co_return sent.record;
}

QCoro::Task<SentWrite> ApiRequests::sendCashMovement(rec::Number amount, std::optional<QString> description, QString type)
{
    // The same body is built in sendCashRegisterTransaction below. The two must be changed
    // together, or the two ways of sending would record different movements.
    Json body = Json::object();
    body["type"] = rec::json(type);
    body["amount"] = rec::json(amount);
    putWhenNotEmpty(body, "description", description);
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        return declaredObject(reply, &BeneficiaryFinanceModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kCashMovement, QString(), RequestFrame::jsonBody(body), read);
}

QCoro::Task<WriteLookUp<BeneficiaryFinanceModel>>
ApiRequests::sendCashRegisterTransaction(rec::Number amount, std::optional<QString> description, QString type)
{
    Json body = Json::object();
    body["type"] = rec::json(type);
    body["amount"] = rec::json(amount);
    putWhenNotEmpty(body, "description", description);
    try {
        const FrameReply r = co_await RequestFrame::call(kCashMovement, QString(), RequestFrame::jsonBody(body));
        // The difference matters for money: after absent the movement can be sent again, after
        // noAnswer a second sending could record the amount twice.
        if (!r.ok && !isGatewayStatus(r.reply.status))
            co_return WriteLookUp<BeneficiaryFinanceModel>::absent(); // an answered refusal: not recorded
        if (!r.ok)
            co_return WriteLookUp<BeneficiaryFinanceModel>::noAnswer(); // a gateway's answer tells nothing
        co_return WriteLookUp<BeneficiaryFinanceModel>::found(declaredObject(r.reply, &BeneficiaryFinanceModel::fromMap));
    } catch (const TransportError& error) {
        RequestFrame::logException(kCashMovement.name, error);
        // An error that proves the request never left counts as a firm "not recorded". Any other
        // transport error falls through to noAnswer below.
        if (error.neverSent())
            co_return WriteLookUp<BeneficiaryFinanceModel>::absent(); // it never left
    } catch (const std::exception& error) {
        RequestFrame::logException(kCashMovement.name, error);
    }
    co_return WriteLookUp<BeneficiaryFinanceModel>::noAnswer(); // no answer could be read: it may have been recorded
}

// ---- merchant flags ----------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> ApiRequests::getAutomaticCashRegister(QString beneficiaryId)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kAutomaticFlag, RequestFrame::segment(beneficiaryId));
        developerTrace(RequestFrame::trace(QStringLiteral("getAutomaticCashRegister: "), r.reply));
        if (r.ok) {
            const Json reply = ReplyDecoder::declaredJson(r.reply);
            // Nullopt can also come from an accepted reply, when none of the places
            // automaticFlagOf looks in holds a flag. It means "not known" and not "off".
            co_return automaticFlagOf(reply);
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kAutomaticFlag.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ApiRequests::updateAutomaticCashRegister(bool isAutomaticCashRegister)
{
    try {
        Json body = Json::object();
        body["isAutomaticCashRegister"] = isAutomaticCashRegister;
        const FrameReply r = co_await RequestFrame::call(kSetAutomaticFlag, {}, RequestFrame::jsonBody(body));
        developerTrace(RequestFrame::trace(QStringLiteral("updateAutomaticCashRegister: "), r.reply));
        // The status alone decides, and the reply's body is not read. A false covers a refusal as
        // well as a lost answer, so the flag may have changed on the backend even then.
        co_return r.ok;
    } catch (const std::exception& error) {
        RequestFrame::logException(kSetAutomaticFlag.name, error);
    }
    co_return false;
}

QCoro::Task<std::optional<bool>> ApiRequests::getAllowedDoublePrintValue()
{
    co_return co_await ReplyReading::onSuccess(kDoublePrint, &doublePrintValueOf);
}

QCoro::Task<bool> ApiRequests::updateAllowedDoublePrint(bool allowed)
{
    // The body is the bare JSON value, true or false, without an object around it, in contrast to
    // updateAutomaticCashRegister, which sends its flag under a key.
    co_return co_await ReplyReading::succeeds(kSetDoublePrint, RequestFrame::jsonBody(Json(allowed)));
}
