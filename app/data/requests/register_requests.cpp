// Cash-register session and till flag endpoints.
#include "app/data/requests/register_requests.h"

#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/request_frame.h"
#include "app/data/requests/request_steps.h"
#include "app/utils/log_channels.h"

#include <string_view>

using rec::Json;

namespace {

// 200 is the only success for these endpoints, so the 404 of the current-session call arrives as
// not ok and has to be recognised by its status.
const OkStatuses k200 = OkStatuses::only({200});
constexpr unsigned kJsonBearer = Header::Bearer | Header::JsonContent;

// A 404 is the answer "no open session" and leaves the signal alone: the rule is applied below.
const Endpoint kCurrentSession{"getCurrentCashRegisterSession", "GET", HostForm::Country,
                               "CashRegisterSession/GetCurrentSession", Header::Bearer, k200, Rule401::None};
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
// The two flags are written differently: the automatic one by PUT with an object, this one by POST
// with a bare JSON boolean.
const Endpoint kSetDoublePrint{"updateAllowedDoublePrint", "POST", HostForm::Country,
                               "Beneficiarys/UpdatedAllowedDoublePrint", kJsonBearer, k200, Rule401::DropClear};

// This key serves the reading only; updateAutomaticCashRegister writes the same text as a literal,
// so a change of name must be made in both places.
constexpr std::string_view kAutomaticKey = "isAutomaticCashRegister";

bool doublePrintValueOf(const HttpReply& reply)
{
    // The reply is read as a bare boolean, with no search under wrapper keys such as
    // automaticFlagOf makes.
    return RequestSteps::bareBool(ReplyDecoder::declaredJson(reply));
}

// The flag "isAutomaticCashRegister" inside a value, when that value is an object holding one.
std::optional<bool> automaticFlagInside(const rec::Value& holder)
{
    // An absent value has no JSON behind it, so it must be turned away before the pointer is
    // dereferenced below.
    if (holder.absent())
        return std::nullopt;
    return rec::parseBool(rec::at(*holder.json, kAutomaticKey));
}

// The first place that gives a flag: the reply itself, its "isAutomaticCashRegister", then
// "data" and "result", each as a flag or as an object holding the flag.
std::optional<bool> automaticFlagOf(const Json& reply)
{
    // Each test asks whether a flag was found, not whether it is true, so a false ends the search
    // as well. With {"isAutomaticCashRegister": false, "data": true} the second test returns false
    // and "data" is not consulted.
    if (const std::optional<bool> flag = rec::parseBool(reply))
        return flag;
    if (const std::optional<bool> flag = automaticFlagInside(reply))
        return flag;
    // The search goes one level down, "data" before "result". For {"data":
    // {"isAutomaticCashRegister": true}} the inner value is no flag itself but holds one, so the
    // result is true; {"data": {"result": true}} gives nothing, because "result" is looked for
    // only at the top.
    for (const char* wrapper : {"data", "result"}) {
        const rec::Value inner = rec::at(reply, wrapper);
        if (const std::optional<bool> flag = rec::parseBool(inner))
            return flag;
        if (const std::optional<bool> flag = automaticFlagInside(inner))
            return flag;
    }
    // Nothing is kept apart from false, so a caller can tell a missing flag from one switched off.
    return std::nullopt;
}

Json openingBody(const std::optional<QString>& createdBy, const std::vector<rec::Json>& denominationDetails, const QString& deviceId,
                 const std::optional<QString>& notes, qint64 openingAmount)
{
    Json body = Json::object();
    // The device and the amount are put in unconditionally, so an opening amount of 0 is still
    // sent; only the optional texts and the list can be missing from the body.
    body["deviceId"] = rec::json(deviceId);
    body["openingAmount"] = rec::json(openingAmount);
    RequestSteps::putWhenNotEmpty(body, "createdBy", createdBy);
    RequestSteps::putWhenNotEmpty(body, "notes", notes);
    // Two notes of 500 therefore travel as a string whose text is an array with one map,
    // denomination 500 and count 2, and not as a JSON array. Without notes or coins the key is
    // missing, rather than holding the text of an empty array.
    if (!denominationDetails.empty()) // the list travels as JSON text inside the body
        body["denominationDetails"] = rec::toStd(rec::dump(rec::json(denominationDetails)));
    return body;
}

Json closingBody(const rec::Number& closingAmount, const std::optional<QString>& notes)
{
    Json body = Json::object();
    body["closingAmount"] = rec::json(closingAmount);
    RequestSteps::putWhenNotEmpty(body, "notes", notes);
    return body;
}

} // namespace

// ---- cash-register session ---------------------------------------------------------------------

QCoro::Task<WriteLookUp<CashRegisterSessionModel>> RegisterRequests::lookUpCurrentCashRegisterSession()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kCurrentSession);
        // This test comes before the others because 404 is not an accepted status: further down it
        // would end as no answer, and the caller could not tell a closed till from a lost reply.
        if (r.reply.status == 404)
            co_return WriteLookUp<CashRegisterSessionModel>::absent();
        // The endpoint carries Rule401::None, so the rule is applied by hand here, after the 404
        // has returned, and is skipped when the frame reports sessionBegunSince.
        if (!r.sessionBegunSince)
            RequestFrame::apply401(Rule401::DropClear, r.reply.status, r.ok);
        // If the reply does not read as a session, the exception is caught below and the result is
        // no answer, not absent.
        if (r.ok)
            co_return WriteLookUp<CashRegisterSessionModel>::found(RequestSteps::declaredObject(r.reply, &CashRegisterSessionModel::fromMap));
    } catch (const std::exception& error) {
        RequestFrame::logException(kCurrentSession.name, error);
    }
    // Other statuses and exceptions end here. They must not become absent, which after an opening
    // with a lost reply would say that no session was opened.
    co_return WriteLookUp<CashRegisterSessionModel>::noAnswer();
}

QCoro::Task<SentWrite> RegisterRequests::sendSessionOpening(std::optional<QString> createdBy, std::vector<rec::Json> denominationDetails,
                                                       QString deviceId, std::optional<QString> notes, qint64 openingAmount)
{
    const Json body = openingBody(createdBy, denominationDetails, deviceId, notes, openingAmount);
    // The reply is read into the session model and written out again, so the caller gets the
    // model's own map and not the backend's raw object. This reader never returns a WriteRefusal
    // itself.
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        return RequestSteps::declaredObject(reply, &CashRegisterSessionModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kOpenSession, QString(), RequestFrame::jsonBody(body), read);
}

QCoro::Task<SentWrite> RegisterRequests::sendSessionClosing(rec::Number closingAmount, std::optional<QString> notes)
{
    const Json body = closingBody(closingAmount, notes);
    // A closing is answered with a summary, not a session, so its reply needs a different model
    // from the opening's.
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        return RequestSteps::declaredObject(reply, &CashRegisterSessionSummaryModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kCloseSession, QString(), RequestFrame::jsonBody(body), read);
}

QCoro::Task<SentWrite> RegisterRequests::sendCashMovement(rec::Number amount, std::optional<QString> description, QString type)
{
    // The direction of the movement lies in type, and the amount is sent as given: its sign is not
    // changed for a withdrawal.
    Json body = Json::object();
    body["type"] = rec::json(type);
    body["amount"] = rec::json(amount);
    RequestSteps::putWhenNotEmpty(body, "description", description);
    const WriteReply::Reader read = [](const HttpReply& reply) -> std::variant<Json, WriteRefusal> {
        return RequestSteps::declaredObject(reply, &BeneficiaryFinanceModel::fromMap).toMap();
    };
    co_return co_await sendWrite(kCashMovement, QString(), RequestFrame::jsonBody(body), read);
}

// ---- merchant flags ----------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> RegisterRequests::getAutomaticCashRegister(QString beneficiaryId)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kAutomaticFlag, RequestFrame::segment(beneficiaryId));
        // The trace is written before the status is looked at, so refused replies leave a line
        // too.
        developerTrace(RequestFrame::trace(QStringLiteral("getAutomaticCashRegister: "), r.reply));
        if (r.ok) {
            const Json reply = ReplyDecoder::declaredJson(r.reply);
            co_return automaticFlagOf(reply);
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kAutomaticFlag.name, error);
    }
    // A refused status or an exception gives the same result as a reply without a flag; callers
    // must not read it as false.
    co_return std::nullopt;
}

QCoro::Task<bool> RegisterRequests::updateAutomaticCashRegister(bool isAutomaticCashRegister)
{
    try {
        Json body = Json::object();
        body["isAutomaticCashRegister"] = isAutomaticCashRegister;
        const FrameReply r = co_await RequestFrame::call(kSetAutomaticFlag, {}, RequestFrame::jsonBody(body));
        developerTrace(RequestFrame::trace(QStringLiteral("updateAutomaticCashRegister: "), r.reply));
        // Only the status decides; the body is not read. A false does not prove that the old
        // setting still holds, because a reply lost after the backend applied the change gives
        // false as well.
        co_return r.ok;
    } catch (const std::exception& error) {
        RequestFrame::logException(kSetAutomaticFlag.name, error);
    }
    co_return false;
}

QCoro::Task<std::optional<bool>> RegisterRequests::getAllowedDoublePrintValue()
{
    // A failed call gives nothing, so false here means that the backend answered with false.
    co_return co_await ReplyReading::onSuccess(kDoublePrint, &doublePrintValueOf);
}

QCoro::Task<bool> RegisterRequests::updateAllowedDoublePrint(bool allowed)
{
    // The whole body is the bare value true or false, with no object or key around it.
    co_return co_await ReplyReading::succeeds(kSetDoublePrint, RequestFrame::jsonBody(Json(allowed)));
}
