// Sign-in, enrolment and account endpoints.
#include "app/data/requests/api_requests.h"

#include "app/config/app_settings.h"
#include "app/data/models/pos/account_balance.h"
#include "app/data/local_storage.h"
#include "app/data/requests/country_code.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/others_requests.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include "platform/cloud_messaging.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

using rec::Json;
using namespace std::chrono_literals;

namespace {

// Rows that take this set count any status from 200 to 299 as success, so a 204 passes. The rows
// with only({200}) send a 201 or 204 down the failure path, so moving a row from one set to the
// other changes what its method returns.
const OkStatuses k2xx = OkStatuses::range(200, 299);

// A sign-in carries neither the bearer nor the tenant header: the credentials travel in the JSON
// body that loginRequest builds.
const Endpoint kLogin{"loginRequest", "POST", HostForm::Country, "authentication/Login",
                      Header::JsonContent | Header::AcceptJson, OkStatuses::only({200}), Rule401::DropClear};
// The one row of this table with the DropOnly rule. The other rows that send the bearer header use
// DropClear.
const Endpoint kPermissions{"refreshMobilePermissions", "GET", HostForm::Country, "MobilePermissions/Me",
                            Header::Bearer, OkStatuses::only({200}), Rule401::DropOnly};
const Endpoint kChangePassword{"changePasswordRequest", "POST", HostForm::Country, "Authentication/ChangePassword",
                               Header::JsonContent | Header::Bearer | Header::Tenant, OkStatuses::only({200}),
                               Rule401::DropClear};
const Endpoint kBalance{"accountBalanceRequest", "GET", HostForm::Country, "BeneficiarySales/BeneficiaryBalances",
                        Header::Bearer | Header::Tenant, k2xx, Rule401::DropClear};
// Registration runs before there is an account, so a 401 here has no session rule attached: it
// ends as a failed call, and registerRequest returns nullopt.
const Endpoint kRegister{"register", "POST", HostForm::Country, "Authentication/RegistrationTenant",
                         Header::JsonContent | Header::AcceptJson, OkStatuses::only({200}), Rule401::None};
const Endpoint kCategories{"getRegistrationCategories", "GET", HostForm::Country,
                           "Authentication/RegistrationBeneficiaryCategories", Header::AcceptJson,
                           OkStatuses::only({200}), Rule401::None};
// Shares its path with kPosByEmail below, so a change of that path concerns both rows. They differ
// in headers and in the 401 rule, and their methods read different things from the reply: a yes or
// no here, the point of sale there.
const Endpoint kExistsByEmail{"beneficiaryExistsByEmail", "GET", HostForm::Country,
                              "Authentication/FindBeneficiaryByMail", Header::AcceptJson | Header::Tenant, k2xx,
                              Rule401::None};
const Endpoint kPosByEmail{"getPOSByEmailRequest", "GET", HostForm::Country, "Authentication/FindBeneficiaryByMail",
                           Header::Tenant, k2xx, Rule401::DropClear};
const Endpoint kAddPhone{"addPhoneRequest", "POST", HostForm::Country, "Authentication/CreatemobilePhone",
                         Header::JsonContent | Header::Tenant, OkStatuses::only({200}), Rule401::DropClear};
// Goes to the FixedCountry host form instead of the Country one, because the answer to this call
// is what decides which country HostCountry adopts.
const Endpoint kDeployed{"getAllCountriesDeployedRequest", "GET", HostForm::FixedCountry,
                         "setting/GetAllCountriesDeployed", Header::Bearer | Header::Tenant, OkStatuses::only({200}),
                         Rule401::DropClear};
const Endpoint kDomain{"getDomainRequest", "GET", HostForm::PaymentHub, "DomaineName/DomaineNameVerification",
                       Header::Bearer | Header::Tenant, OkStatuses::only({200}), Rule401::DropClear};

// Three tries with a one-second pause after the first and the second: a sign-in on a device whose
// service gives no token spends two seconds in pauses, plus the time of the three calls.
constexpr int kTokenTries = 3;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing entry, an entry of another type and an empty text all come back as nullopt, so callers
// have one form of "no token" to test.
QCoro::Task<std::optional<QString>> storedMessagingToken()
{
    const QVariant stored = co_await LocalStorage(StorageKeys::fcm).getData();
    // The type is tested first because QVariant::toString() would also turn a stored number or
    // flag into a text that looks like a token.
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        co_return stored.toString();
    co_return std::nullopt;
}

// A failure reply read as the operation's record when the backend sent one, else the HTTP text.
template <typename Record>
Record refusalOrHttpText(const HttpReply& reply, Record (*read)(const QString&))
{
    // The reading has its own try so that an unreadable failure body stays an HTTP failure. Let
    // out of here, the exception would reach the caller's catch and be reported as a network
    // error, although the server did answer. A 500 with an HTML page, for example, ends in the
    // record built from httpText.
    try {
        return read(ReplyDecoder::declaredText(reply));
    } catch (const std::exception&) {
        return RequestFrame::errorRecord<Record>(RequestFrame::httpText(reply));
    }
}

// Has the exact signature that refusalOrHttpText takes as its reader, so that Record is deduced as
// ResultModel from the function pointer alone.
ResultModel resultFromText(const QString& text)
{
    return ResultModel::fromJson(text);
}

// Serves both outcomes of getPOSByEmailRequest: the success reply directly, and the refusal
// through refusalOrHttpText.
StorageLocationModel storageLocationFromText(const QString& text)
{
    const Json reply = rec::parse(text);
    return StorageLocationModel::fromMap(RequestFrame::expectObject(reply));
}

} // namespace

// ---- cloud-messaging token ---------------------------------------------------------------------

QCoro::Task<std::optional<QString>> ApiRequests::getFCMTokenWithRetry()
{
    // A try fails in two ways: an exception, which is logged, or a missing or empty token, which
    // is not. For example, a first try that throws logs "1/3" and pauses, an empty token on the
    // second pauses without a line, and a token on the third is returned.
    for (int attempt = 1; attempt <= kTokenTries; ++attempt) {
        try {
            const std::optional<QString> token = co_await platform::cloudMessaging().registrationToken();
            if (token && !token->isEmpty())
                co_return token;
        } catch (const std::exception& error) {
            developerLog(QStringLiteral("Tentative %1/%2 échouée pour récupérer le token FCM: %3")
                             .arg(attempt)
                             .arg(kTokenTries)
                             .arg(QString::fromUtf8(error.what())));
        }
        // No pause follows the last try, since nothing is left to wait for. The pause also has to
        // stand outside the catch block: C++ does not allow co_await inside a handler.
        if (attempt < kTokenTries)
            co_await QCoro::sleepFor(1s);
    }
    co_return std::nullopt;
}

// Prefers a fresh token, then the stored one, then none. A missing token does not stop the
// sign-in: loginRequest sends its body either way.
QCoro::Task<std::optional<QString>> ApiRequests::messagingTokenForSignIn()
{
    // Without a messaging service there is no token to wait for: a sign-in leaves at once.
    if (!platform::cloudMessaging().isPresent())
        co_return co_await storedMessagingToken();
    try {
        const std::optional<QString> fresh = co_await getFCMTokenWithRetry();
        if (fresh) {
            // Stored before it is returned, so that a later sign-in for which the service gives
            // nothing can fall back on it. An exception from this write lands in the catch below,
            // and the stored token is then read instead.
            co_await LocalStorage(StorageKeys::fcm).setData(*fresh);
            developerLog(QStringLiteral("✅ Token FCM frais obtenu"));
            co_return fresh;
        }
        const std::optional<QString> stored = co_await storedMessagingToken();
        developerLog(stored ? QStringLiteral("⚠️ Token FCM depuis le cache (pas de token frais disponible)")
                            : QStringLiteral("❌ Aucun token FCM disponible"));
        co_return stored;
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("❌ Erreur récupération token FCM: ") + QString::fromUtf8(error.what()));
    }
    // Reached only after an exception. The store is read here and not in the handler, where
    // co_await is not allowed.
    co_return co_await storedMessagingToken();
}

// ---- sign-in -----------------------------------------------------------------------------------

QCoro::Task<ResultModel> ApiRequests::loginRequest(QString login, QString password, QString serialNumber)
{
    // Awaited before the request is built because the token is part of the body. This can take the
    // whole retry time of getFCMTokenWithRetry.
    const std::optional<QString> messagingToken = co_await messagingTokenForSignIn();
    try {
        consoleLog(QStringLiteral("loginRequest: token=") + (messagingToken ? "present" : "null")
                   + QStringLiteral(", sending POST to ") + RequestFrame::address(kLogin.host, kLogin.path));
        Json body = Json::object();
        // The keys of this body are capitalised, while changePasswordRequest writes its own in
        // lower case. They go out exactly as spelled here.
        body["Login"] = rec::json(login);
        body["Password"] = rec::json(password);
        body["SerialNumber"] = rec::json(serialNumber);
        body["Fcm"] = rec::json(messagingToken);
        const FrameReply r = co_await RequestFrame::call(kLogin, {}, RequestFrame::jsonBody(body));
        consoleLog(QStringLiteral("loginRequest: statusCode=") + QString::number(r.reply.status));
        // An accepted status says only that the backend answered with 200. The record's isSuccess
        // can still be false, so callers have to read it before they treat the user as signed in.
        if (r.ok) {
            const QString text = ReplyDecoder::declaredText(r.reply);
            ResultModel record = ResultModel::fromJson(text);
            consoleLog(QStringLiteral("loginRequest: isSuccess=") + boolText(record.isSuccess)
                       + QStringLiteral(", message=") + record.message);
            co_return record;
        }
        consoleLog(QStringLiteral("loginRequest: FAILED statusCode=") + QString::number(r.reply.status)
                   + QStringLiteral(", body=") + ReplyDecoder::declaredText(r.reply));
        co_return refusalOrHttpText(r.reply, &resultFromText);
    } catch (const std::exception& error) {
        consoleLog(QStringLiteral("loginRequest: EXCEPTION ") + QString::fromUtf8(error.what()));
        // An exception becomes a record too, built from the network text, so the screen handles
        // one type for a sign-in, a refusal and a lost connection.
        co_return RequestFrame::errorRecord<ResultModel>(RequestFrame::networkText(error));
    }
}

// ---- session and account -----------------------------------------------------------------------

QCoro::Task<std::optional<MobilePermissions>> ApiRequests::refreshMobilePermissions()
{
    // Nullopt means that the rights are not known: the call failed, the reply could not be read,
    // or it held no permissions list. It must not be taken for a user without rights.
    try {
        const FrameReply r = co_await RequestFrame::call(kPermissions);
        if (!r.ok)
            co_return std::nullopt;
        const Json reply = ReplyDecoder::declaredJson(r.reply);
        // Called for its check alone: the result is not used, and a reply of another shape goes to
        // the catch below before any member is looked up.
        RequestFrame::expectObject(reply);
        const std::optional<QStringList> permissions = rec::textList(rec::at(reply, "permissions"));
        if (!permissions)
            co_return std::nullopt;
        MobilePermissions rights;
        rights.permissions = *permissions;
        // Unlike the permissions, a missing modules list does not fail the call: it stays an empty
        // optional in the result, which callers can tell from a list.
        rights.modules = rec::textList(rec::at(reply, "modules"));
        co_return rights;
    } catch (const std::exception& error) {
        RequestFrame::logException(kPermissions.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResultModel>> ApiRequests::changePasswordRequest(QString beneficiairyAccountId,
                                                                           QString password)
{
    // Unlike loginRequest, a refused status and an exception both give nullopt here, without a
    // text for the user. Only a 200 gives a record, whose own success flag remains to be read.
    try {
        Json body = Json::object();
        body["beneficiairyAccountId"] = rec::json(beneficiairyAccountId);
        body["password"] = rec::json(password);
        const FrameReply r = co_await RequestFrame::call(kChangePassword, {}, RequestFrame::jsonBody(body));
        if (r.ok)
            co_return ResultModel::fromJson(ReplyDecoder::declaredText(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(kChangePassword.name, error);
    }
    co_return std::nullopt;
}

// Nullopt stands for a balance that is not known, never for zero: a refused status and an
// exception both end there. For a good reply, whatever accountBalanceOf makes of it is passed on
// unchanged.
QCoro::Task<std::optional<rec::Number>> ApiRequests::accountBalanceRequest()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kBalance);
        if (r.ok) {
            const Json value = ReplyDecoder::declaredJson(r.reply);
            const std::optional<rec::Number> balance = accountBalanceOf(value);
            co_return balance;
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kBalance.name, error);
    }
    co_return std::nullopt;
}

// ---- merchant sign-up --------------------------------------------------------------------------

QCoro::Task<std::optional<rec::Json>> ApiRequests::registerRequest(RegisterModel model)
{
    try {
        // The model writes its own JSON text, so its UTF-8 bytes are the body as they are, without
        // RequestFrame::jsonBody.
        const FrameReply r = co_await RequestFrame::call(kRegister, {}, model.toJson().toUtf8());
        if (r.ok) {
            const Json answer = ReplyDecoder::declaredJson(r.reply);
            co_return RequestFrame::expectObject(answer);
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kRegister.name, error);
    }
    co_return std::nullopt;
}

// All or nothing: one element that is not an object throws, and the categories read before it are
// dropped. The empty list therefore stands both for a failure and for a backend that has no
// categories.
QCoro::Task<std::vector<rec::Json>> ApiRequests::getRegistrationCategories()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kCategories);
        if (r.ok) {
            std::vector<Json> categories;
            // Kept in a named variable so that the parsed reply outlives the loop over its
            // elements.
            const Json reply = ReplyDecoder::declaredJson(r.reply);
            for (const Json& element : RequestFrame::expectList(reply))
                categories.push_back(RequestFrame::expectObject(element));
            co_return categories;
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kCategories.name, error);
    }
    co_return std::vector<Json>{};
}

// Three answers: true, false, and nullopt when the question could not be answered. A caller must
// not take nullopt for an address that is free.
QCoro::Task<std::optional<bool>> ApiRequests::beneficiaryExistsByEmail(QString email)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kExistsByEmail, RequestFrame::segment(email));
        if (r.ok) {
            const Json reply = ReplyDecoder::declaredJson(r.reply);
            RequestFrame::expectObject(reply);
            // Both spellings of the key are accepted, and only a JSON true counts. {"IsSuccess":
            // true} gives true through the second test; {"isSuccess": "true"} gives false, because
            // a text is not equal to a flag; an object with neither key gives false as well, not
            // nullopt.
            co_return reply.value("isSuccess", Json()) == Json(true) || reply.value("IsSuccess", Json()) == Json(true);
        }
    } catch (const std::exception& error) {
        RequestFrame::logException(kExistsByEmail.name, error);
    }
    co_return std::nullopt;
}

// ---- terminal enrolment ------------------------------------------------------------------------

QCoro::Task<StorageLocationModel> ApiRequests::getPOSByEmailRequest(QString email)
{
    try {
        const FrameReply r = co_await RequestFrame::call(kPosByEmail, RequestFrame::segment(email));
        // The refusal goes through the same reader as a success, so the caller receives a
        // StorageLocationModel in both cases.
        if (!r.ok)
            co_return refusalOrHttpText(r.reply, &storageLocationFromText);
        StorageLocationModel found = storageLocationFromText(ReplyDecoder::declaredText(r.reply));
        // The account id is stored on a success status only: a refusal has returned above and
        // leaves the stored id as it was. The write is awaited, so the id is in place when the
        // caller goes on.
        co_await LocalStorage(StorageKeys::accountId).setData(found.beneficiairyAccountId);
        co_return found;
    } catch (const std::exception& error) {
        RequestFrame::logException(kPosByEmail.name, error);
        co_return RequestFrame::errorRecord<StorageLocationModel>(RequestFrame::networkText(error));
    }
}

QCoro::Task<ResultModel> ApiRequests::addPhoneRequest(StorageLocationBeneficiaryModel pointOfSale,
                                                      QString serialNumber, QString deviceModelCode, QString email)
{
    try {
        Json body = Json::object();
        body["email"] = rec::json(email);
        body["serialNumber"] = rec::json(serialNumber);
        body["deviceModelCode"] = rec::json(deviceModelCode);
        // The map needs a name because items() only refers to it and the loop must not outlive it.
        // Its entries are copied last, so a key it shares with the three above wins: an "email" in
        // the map would replace the one passed in.
        const Json pointOfSaleMap = pointOfSale.toMap();
        for (const auto& [key, value] : pointOfSaleMap.items())
            body[key] = value;
        const FrameReply r = co_await RequestFrame::call(kAddPhone, {}, RequestFrame::jsonBody(body));
        if (!r.ok)
            co_return refusalOrHttpText(r.reply, &resultFromText);
        co_return ResultModel::fromJson(ReplyDecoder::declaredText(r.reply));
    } catch (const std::exception& error) {
        RequestFrame::logException(kAddPhone.name, error);
        co_return RequestFrame::errorRecord<ResultModel>(RequestFrame::networkText(error));
    }
}

// ---- country of the backend host ---------------------------------------------------------------

QCoro::Task<std::optional<QString>> ApiRequests::detectedCountryCode()
{
    // Up to three look-ups with no pause between them, an empty code counting as none: "", then
    // nothing, then "FR" gives "FR" on the third. An exception is not retried but leaves at once,
    // which is why both callers await this inside their try.
    std::optional<QString> code;
    for (int lookUp = 0; lookUp < 3 && (!code || code->isEmpty()); ++lookUp)
        code = co_await OthersRequests::getCurrentCountryCode();
    // An empty code left by the last look-up becomes nullopt, so callers test for one form only.
    if (code && code->isEmpty())
        code.reset();
    co_return code;
}

QCoro::Task<std::optional<rec::Json>> ApiRequests::getAllCountriesDeployedRequest()
{
    try {
        // Looked up before the request, but a missing code is judged only after the reply: a
        // refused status returns nullopt first, without the "no country code" error.
        const std::optional<QString> detected = co_await detectedCountryCode();
        const FrameReply r = co_await RequestFrame::call(kDeployed);
        if (!r.ok)
            co_return std::nullopt;
        const Json deployed = ReplyDecoder::declaredJson(r.reply);
        RequestFrame::expectList(deployed);
        developerTrace(RequestFrame::trace(QStringLiteral("getAllCountriesDeployedRequest: "), r.reply));
        // Caught by this method's own handler, which logs it. isCountryDeployed and the adopted
        // country stay as they were.
        if (!detected)
            throw std::runtime_error("no country code detected");
        // The comparison is exact, upper and lower case included, and the code is put in lower
        // case only for the host. With ["FR", "BE"] deployed, a detected "FR" gives true and "fr";
        // a detected "DE" gives false and the fallback country.
        isCountryDeployed = std::find(deployed.begin(), deployed.end(), Json(rec::toStd(*detected))) != deployed.end();
        const QString country = isCountryDeployed ? detected->toLower() : QString::fromLatin1(CountryCode::fallback);
        // Awaited, unlike in getDomainRequest, so that the adoption is complete before the caller
        // receives the list.
        co_await HostCountry::adopt(country);
        co_return deployed;
    } catch (const std::exception& error) {
        RequestFrame::logException(kDeployed.name, error);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> ApiRequests::getDomainRequest()
{
    try {
        const std::optional<QString> detected = co_await detectedCountryCode();
        const std::optional<QString> code = detected ? std::optional<QString>(detected->toLower()) : std::nullopt;
        // A detected "FR" gives "fr." followed by the configured backend domain, and the call
        // below adds the leading slash that makes it a path segment.
        const QString domain = code.value_or(QStringLiteral("null")) + QLatin1Char('.') + AppSettings::current().backendDomain;
        const FrameReply r = co_await RequestFrame::call(kDomain, QLatin1Char('/') + domain);
        if (!r.ok)
            co_return std::nullopt;
        if (!code)
            throw std::runtime_error("no country code detected");
        HostCountry::adopt(*code); // started, not awaited: the code is in use at once
        // The country is already being adopted at this point, so a reply that cannot be read, or
        // whose verification is false, does not undo it.
        const Json verified = ReplyDecoder::declaredJson(r.reply);
        co_return rec::optBool(rec::Value(&verified, "verification"));
    } catch (const std::exception& error) {
        RequestFrame::logException(kDomain.name, error);
    }
    co_return std::nullopt;
}
