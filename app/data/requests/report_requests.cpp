// Report and finance endpoints.
#include "app/data/requests/report_requests.h"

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

const OkStatuses k200 = OkStatuses::only({200});
// A report's sales are read in parts at once, of this many sales at least.
constexpr size_t kSalesPerPart = 250;
// A report's text is checked in runs of this many bytes at least.
constexpr size_t kBytesPerRun = size_t(1) << 20;
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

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
    const std::optional<QByteArray> body = ReplyDecoder::declaredUtf8Body(reply);
    if (!body)
        return std::nullopt;
    const std::optional<std::vector<std::string_view>> elements =
        rec::memberArrayElements(std::string_view(body->constData(), size_t(body->size())), "sales");
    if (!elements)
        return std::nullopt;
    return readInParts<SaleHistoryModel>(elements->size(), kSalesPerPart,
                                         [&elements](size_t i) { return saleOfReportElement(rec::elementTree((*elements)[i])); });
}

// A busy day or a period holds thousands of sales: they are read in parts at once.
std::vector<SaleHistoryModel> salesOfReport(const HttpReply& reply)
{
    if (std::optional<std::vector<SaleHistoryModel>> scanned = scannedSalesOfReport(reply))
        return std::move(*scanned);
    const Json report = ReplyDecoder::declaredJson(reply);
    const rec::Value sales = rec::at(RequestFrame::expectObject(report), "sales");
    if (sales.absent() || !sales.json->is_array())
        return rec::strictList(sales, &SaleHistoryModel::fromMap);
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
    const std::optional<QByteArray> body = ReplyDecoder::declaredUtf8Body(reply);
    // A busy day is tens of megabytes: its sales are found in runs at once.
    return saleTextsOfReport(body ? &*body : nullptr, [&reply] { return ReplyDecoder::declaredJson(reply); },
                             body ? partsToShare(size_t(body->size()), kBytesPerRun) : 1, &runInParts);
}

QString queryComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// ---- sales reports -----------------------------------------------------------------------------

QCoro::Task<std::optional<std::vector<SaleHistoryModel>>> ReportRequests::getSalesReport(QString startDate,
                                                                                       QString endDate)
{
    co_return co_await ReplyReading::onSuccessInBackground(kSalesReport, &salesOfReport, periodBody(startDate, endDate),
                                                           ReplyReading::FreedMemory::keep);
}

QCoro::Task<ReadFailure> ReportRequests::readSalesReport(QString startDate, QString endDate, std::shared_ptr<SaleTextRuns> runs)
{
    ReadFailure failure = ReadFailure::refused;
    try {
        const std::shared_ptr<SaleReportStream> stream = SaleReportStream::make(kSalesReport.ok, runs);
        const FrameReply r = co_await RequestFrame::call(kSalesReport, QString(), periodBody(startDate, endDate), stream);
        if (r.ok && r.reply.bodyStreamed) {
            stream->finish();
            failure = ReadFailure::none;
        } else if (r.ok) {
            // A body in another charset is read whole, off the UI thread.
            const HttpReply reply = r.reply;
            const QFuture<void> read = inBackground([reply, runs] { addInRuns(saleTextsOfReportReply(reply), *runs); });
            co_await read;
            failure = ReadFailure::none;
        }
    } catch (const std::exception& error) {
        ReplyReading::logError(kSalesReport, nullptr, error);
        failure = ReplyReading::failureOf(error);
    }
    co_return failure;
}

QCoro::Task<std::optional<std::vector<SaleHistoryModel>>>
ReportRequests::getSalesReportBySeller(QString startDate, QString endDate, QString sellerId)
{
    Json body = Json::object();
    body["datedebut"] = rec::json(startDate);
    body["dateFin"] = rec::json(endDate);
    body["SellerId"] = rec::json(sellerId);
    co_return co_await ReplyReading::onSuccessInBackground(kSalesReportBySeller, &salesOfReport, RequestFrame::jsonBody(body),
                                                           ReplyReading::FreedMemory::keep);
}

QCoro::Task<std::optional<std::vector<CaissierModel>>> ReportRequests::getAllCaissiers()
{
    co_return co_await RequestSteps::fetchBareList(kSellers, &CaissierModel::fromMap);
}

// ---- cash-ins and subscriptions ----------------------------------------------------------------

QCoro::Task<std::optional<std::vector<TransactionModel>>> ReportRequests::getTodayCashIn()
{
    co_return co_await RequestSteps::fetchBareList(kTodayCashIn, &TransactionModel::fromMap);
}

QCoro::Task<std::optional<std::vector<TransactionModel>>> ReportRequests::getAllCashIn()
{
    co_return co_await RequestSteps::fetchBareList(kAllCashIn, &TransactionModel::fromMap);
}

QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> ReportRequests::getTodaySubscriptions()
{
    co_return co_await RequestSteps::fetchBareList(kTodaySubscriptions, &SubscriptionHistoryModel::fromMap);
}

QCoro::Task<std::optional<std::vector<SubscriptionHistoryModel>>> ReportRequests::getAllSubscriptions()
{
    co_return co_await RequestSteps::fetchBareList(kAllSubscriptions, &SubscriptionHistoryModel::fromMap);
}

// ---- finance -----------------------------------------------------------------------------------

QCoro::Task<std::optional<BeneficiaryFinanceSummary>> ReportRequests::getFinanceSummary(QString startDate,
                                                                                     QString endDate)
{
    const QString query = QStringLiteral("?startDate=") + queryComponent(startDate) + QStringLiteral("&endDate=")
                          + queryComponent(endDate);
    co_return co_await ReplyReading::onSuccess(kFinanceSummary, RequestSteps::declaredObjectOf(&BeneficiaryFinanceSummary::fromMap),
                                               std::nullopt, ReplyReading::PathSuffix::text(query));
}

QCoro::Task<ReadResult<std::vector<BeneficiaryFinanceModel>>> ReportRequests::readFinances()
{
    return RequestSteps::readBareList(kFinances, &BeneficiaryFinanceModel::fromMap, {}, RequestSteps::ReplyText::Repaired);
}

QCoro::Task<std::optional<std::vector<BeneficiaryFinanceModel>>> ReportRequests::getFinances()
{
    return valueOf(readFinances());
}

namespace {

Json financeBody(const rec::Number& amount, const QString& category, const QString& description, const QString& reference,
                 const std::optional<QString>& sessionId, const std::optional<QString>& storageLocationId, const QString& type)
{
    Json body = Json::object();
    body["storagelocationid"] = rec::json(storageLocationId);
    body["amount"] = rec::json(amount);
    body["type"] = rec::json(type);
    RequestSteps::putWhenNotEmpty(body, "category", category);
    RequestSteps::putWhenNotEmpty(body, "description", description);
    RequestSteps::putWhenNotEmpty(body, "reference", reference);
    RequestSteps::putWhenNotEmpty(body, "sessionId", sessionId);
    return body;
}

// The finance operation's reply: its object, or a JSON text holding it (once or twice encoded);
// its success flag tells, as for any write.
std::variant<Json, WriteRefusal> readFinanceReply(const HttpReply& reply)
{
    Json body = ReplyDecoder::decodeJsonResponse(reply);
    if (!body.is_string())
        return WriteReply::readSuccessFlag(reply);
    for (int layer = 0; layer < 2 && body.is_string(); ++layer)
        body = rec::parse(rec::fromStd(body.get_ref<const std::string&>()));
    HttpReply unwrapped = reply;
    unwrapped.body = QByteArray::fromStdString(body.dump());
    return WriteReply::readSuccessFlag(unwrapped);
}

} // namespace

QCoro::Task<SentWrite> ReportRequests::sendFinance(rec::Number amount, QString category, QString description, QString reference,
                                                std::optional<QString> sessionId, std::optional<QString> storageLocationId,
                                                QString type)
{
    const Json body = financeBody(amount, category, description, reference, sessionId, storageLocationId, type);
    co_return co_await sendWrite(kAddFinance, QString(), RequestFrame::jsonBody(body), &readFinanceReply);
}
