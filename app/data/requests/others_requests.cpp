/*
 * Reads a country code, a list of countries, the active providers and the server settings, each
 * with HTTP GET. Each coroutine awaits the request frame, looks at whether the reply was accepted,
 * then decodes the JSON and checks its shape before building models. Standard exceptions are
 * caught and logged inside, so a failure reaches the caller as an empty optional or, for the
 * settings, as whatever had been applied by then. Nothing is kept between calls, but the provider
 * list depends on the code HostCountry holds at that moment.
 */
#include "app/data/requests/others_requests.h"

#include "app/config/app_settings.h"
#include "app/data/models/auth/settings_model.h"
#include "app/data/requests/country_code.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_shapes.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include <QHash>

#include <functional>
#include <stdexcept>

using rec::Json;

namespace {

// The address comes whole from the settings, so neither the country host nor a header is added,
// and only status 200 is accepted.
Endpoint outsideService(const char* name, const QString& address)
{
    return Endpoint{name, "GET", HostForm::Absolute, address, Header::None, OkStatuses::only({200}), Rule401::None};
}

const Endpoint kProviders{"getActiveProviders", "GET", HostForm::PaymentHub, "CreditLoaders/GetActiveProviderV2",
                          Header::None, OkStatuses::only({200}), Rule401::None};
const Endpoint kSettings{"getAllSettings", "GET", HostForm::Country, "setting/GetAllSettings", Header::None,
                         OkStatuses::only({200}), Rule401::None};

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The geolocation services in the order they are asked: the log prefix of each and the key its
// code is read from (each logs "countryCode", as the first service names it).
struct GeolocationService {
    const char* logPrefix;
    const char* codeKey;
};
// The position pairs a service with its address: entry 1 is asked at
// geolocationServiceAddresses[1]. Reordering one list without the other would read the wrong key.
constexpr GeolocationService kGeolocationServices[] = {
    {"getCurrentCountryCode: ", "countryCode"},
    {"getCurrentCountryCode1: ", "country_code"},
    {"getCurrentCountryCode2: ", "country_code"},
};

// A code that is not two letters never becomes a host label.
std::optional<QString> usableCountryCode(const std::optional<QString>& code)
{
    // An absent code passes through unchanged, so the log line below appears only for a code that
    // was present and refused: "tg" passes, "tgo" is logged and dropped.
    if (!code || CountryCode::validated(*code))
        return code;
    developerLog(QStringLiteral("getCurrentCountryCode: ignored a country code that is not two letters"));
    return std::nullopt;
}

using SettingAction = std::function<void(ServerSettingsRead&, const SettingsModel&)>;

// Maps a setting's name to the field it fills. The table is built on the first call and names
// match exactly, case included. Two names write windowsVersion, so when the reply holds both, the
// later entry wins; the same goes for a name that is repeated.
const QHash<QString, SettingAction>& settingActions()
{
    static const QHash<QString, SettingAction> actions = {
        {QStringLiteral("TicketPurchasePending"),
         [](ServerSettingsRead& read, const SettingsModel& s) { read.ticketPurchasePendingMessage = s.value; }},
        {QStringLiteral("TicketPurchaseError"),
         [](ServerSettingsRead& read, const SettingsModel& s) { read.ticketPurchaseErrorMessage = s.value; }},
        {QStringLiteral("ShowDeliveryDriverNumberOnOrder"),
         [](ServerSettingsRead& read, const SettingsModel& s) { read.showDeliveryDriverNumberOnOrder = s.value; }},
        {QStringLiteral("MarchandWindowsVersion"),
         [](ServerSettingsRead& read, const SettingsModel& s) { read.windowsVersion = s.value; }},
        {QStringLiteral("MarchandAppWindowsVersion"),
         [](ServerSettingsRead& read, const SettingsModel& s) { read.windowsVersion = s.value; }},
        {QStringLiteral("MarchandAppWindowsVersionLink"),
         [](ServerSettingsRead& read, const SettingsModel& s) {
             read.windowsVersionLink = s.value;
             developerLog(QStringLiteral("getAllSettings - windowsVersionLink: ") + s.value);
         }},
        // The demo values come from the application's settings; the entries only switch them on.
        {QStringLiteral("DemoLogin"), [](ServerSettingsRead& read, const SettingsModel&) { read.demoLogin = true; }},
        {QStringLiteral("DemoPassword"), [](ServerSettingsRead& read, const SettingsModel&) { read.demoPassword = true; }},
        {QStringLiteral("DemoSerialNumber"),
         [](ServerSettingsRead& read, const SettingsModel&) { read.demoSerialNumber = true; }},
    };
    return actions;
}

} // namespace

QCoro::Task<std::optional<QString>> OthersRequests::getCurrentCountryCode()
{
    try {
        const QStringList& addresses = AppSettings::current().geolocationServiceAddresses;
        const qsizetype count = qsizetype(std::size(kGeolocationServices));
        // Checked before the loop so that addresses[i] stays in range: with three services, two
        // addresses end in the catch below, and a fourth would never be asked.
        if (addresses.size() < count)
            throw std::runtime_error("the geolocation services are not configured");
        for (qsizetype i = 0; i < count; ++i) {
            const FrameReply r = co_await RequestFrame::call(outsideService("getCurrentCountryCode", addresses[i]));
            // With three services, a refused reply at i = 0 or 1 moves on to the next one, while
            // at i = 2 it goes on to be decoded like an accepted one.
            const bool last = i == count - 1;
            if (!r.ok && !last)
                continue;
            const Json reply = ReplyDecoder::declaredJson(r.reply);
            RequestFrame::expectObject(reply);
            const GeolocationService& service = kGeolocationServices[i];
            developerLog(QString::fromLatin1(service.logPrefix) + rec::displayText(reply.value("countryCode", Json())));
            // The first reply decoded ends the search, even when its code is missing or dropped.
            // An exception ends it too, because the try surrounds the whole loop.
            co_return usableCountryCode(rec::optText(rec::at(reply, service.codeKey)));
        }
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Error on getCurrentCountryCode: ") + errorText(error));
    }
    // Reached only after an exception, since the loop's last pass returns by itself.
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<CountryModel>>> OthersRequests::getCountryCodes()
{
    try {
        const FrameReply r =
            co_await RequestFrame::call(outsideService("getCountryCodes", AppSettings::current().countriesServiceAddress));
        if (!r.ok) {
            developerLog(RequestFrame::trace(QString(), r.reply));
            co_return std::nullopt;
        }
        const Json reply = ReplyDecoder::declaredJson(r.reply);
        // The countries sit under "data" in an object, whereas the providers' reply is itself the
        // list.
        co_return ReplyShapes::strictList(rec::required(rec::at(RequestFrame::expectObject(reply), "data")), &CountryModel::fromMap);
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Error while getting country codes: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::vector<OperatorModel>>> OthersRequests::getActiveProviders()
{
    try {
        const FrameReply r = co_await RequestFrame::call(kProviders);
        if (!r.ok)
            co_return std::nullopt;
        const Json reply = ReplyDecoder::declaredJson(r.reply);
        std::vector<OperatorModel> offered = ReplyShapes::strictList(reply, &OperatorModel::fromMap);
        std::vector<OperatorModel> kept;
        // Read after the await, so a country adopted while the request was under way is the one
        // that filters. Both sides are lowered: an entry with "TG" matches the host code "tg", and
        // an entry without a code is left out.
        const QString country = HostCountry::code().toLower();
        for (OperatorModel& candidate : offered)
            if (candidate.countryCode && candidate.countryCode->toLower() == country)
                kept.push_back(std::move(candidate));
        co_return kept;
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Error while getting active providers: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<ServerSettingsRead> OthersRequests::getAllSettings()
{
    // Declared outside the try so that it survives an exception: if the fifth entry throws, the
    // first four stay applied and are returned.
    ServerSettingsRead read;
    try {
        // Asked at each main screen's start: the steps are traced, the failures logged.
        developerTrace(QStringLiteral("getAllSettings - URL: ") + RequestFrame::address(kSettings.host, kSettings.path));
        const FrameReply r = co_await RequestFrame::call(kSettings);
        developerTrace(QStringLiteral("getAllSettings - Response status: ") + QString::number(r.reply.status));
        if (!r.ok) {
            developerLog(RequestFrame::trace(QStringLiteral("getAllSettings - Error response: "), r.reply));
            co_return read;
        }
        const Json reply = ReplyDecoder::declaredJson(r.reply);
        const Json& entries = RequestFrame::expectList(reply);
        developerTrace(QStringLiteral("getAllSettings - Found %1 settings").arg(entries.size()));
        for (const Json& entry : entries) {
            const SettingsModel setting = SettingsModel::fromMap(RequestFrame::expectObject(entry));
            // A name without an action is skipped, so settings this table does not know have no
            // effect on the result.
            const auto action = settingActions().constFind(setting.name);
            if (action != settingActions().constEnd())
                (*action)(read, setting);
        }
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Error while getting all settings: ") + errorText(error));
    }
    // The caller gets the same type on success and on failure; fields no entry touched keep their
    // initial values.
    co_return read;
}
