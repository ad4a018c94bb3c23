/*
 * Turns the JSON settings file into one AppSettings value and keeps the value in force for the
 * process. The first call to current() picks the path, parses the file and hands the JSON object
 * to read(), which checks the keys one by one through small typed helpers. A value that fails its
 * check is logged under its key and left at its default, so one bad entry does not cost the
 * others. A file that cannot be opened or parsed gives default settings instead of an exception.
 * setCurrent() replaces the stored value and, when called first, keeps the file from being read at
 * all.
 */
#include "app/config/app_settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The settings are read before anything else of the application: their lines go straight to the
// developer log.
void logLine(const QString& line)
{
    qInfo().noquote() << line;
}

// Callers pass the key and a reason but not the refused value, which may be a credential;
// hostOverrides adds only the host name.
void refuse(const QString& key, const QString& why)
{
    logLine(QStringLiteral("Settings: ignored \"%1\": %2").arg(key, why));
}

QString fromStd(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The file's JSON. The parser's own message quotes the text around a fault, which may be a
// credential: only the error's number and position are kept.
Json parsed(const QByteArray& utf8)
{
    // parse_error derives from Json::exception, so its handler must stand first; it is the one
    // that knows the byte position.
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::parse_error& error) {
        throw std::runtime_error("invalid JSON (parse error " + std::to_string(error.id) + " at byte "
                                 + std::to_string(error.byte) + ")");
    } catch (const Json::exception& error) {
        throw std::runtime_error("invalid JSON (error " + std::to_string(error.id) + ")");
    }
}

// The value under the key when it has the kind; none when it is missing or null, and refused
// when it has another kind.
const Json* entryOf(const Json& object, const char* key, Json::value_t kind, const char* kindText)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // Kinds must match exactly, without conversion: the number 5 where a text is expected is
    // refused, not read as "5".
    if (it->type() != kind) {
        refuse(QString::fromLatin1(key), QStringLiteral("not %1").arg(QLatin1String(kindText)));
        return nullptr;
    }
    // Points into the caller's object, so the result must not outlive it.
    return &*it;
}

// An empty text comes back as an empty string, not as none, so the caller decides whether empty
// means not configured.
std::optional<QString> textAt(const Json& object, const char* key)
{
    const Json* value = entryOf(object, key, Json::value_t::string, "a text");
    return value ? std::optional<QString>(fromStd(value->get_ref<const std::string&>())) : std::nullopt;
}

// Accepts lower case only, so callers lower the text first. A label has 1 to 63 characters and
// neither starts nor ends with a hyphen: "tg.backend.example" passes, "-a.example" does not. The
// lookahead limits the whole name to 253 characters and refuses an empty one.
bool isHostName(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?=.{1,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)(\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$)"));
    return pattern.match(text).hasMatch();
}

// An absolute address with one of the allowed schemes and a host.
std::optional<QString> checkedAddress(const QString& text, const char* key, const QStringList& schemes)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !schemes.contains(url.scheme())) {
        refuse(QString::fromLatin1(key), QStringLiteral("not an %1 address").arg(schemes.join(QStringLiteral(" or "))));
        return std::nullopt;
    }
    return text;
}

// A missing or empty address is simply not configured.
std::optional<QString> addressAt(const Json& object, const char* key, const QStringList& schemes)
{
    const auto text = textAt(object, key);
    return text && !text->isEmpty() ? checkedAddress(*text, key, schemes) : std::nullopt;
}

// Every address, or none at all when one of them is refused (their order matters).
QStringList geolocationAddresses(const Json& object)
{
    const char* key = "geolocationServiceAddresses";
    const Json* list = entryOf(object, key, Json::value_t::array, "a list");
    if (!list)
        return {};
    QStringList out;
    for (const Json& entry : *list) {
        // An entry that is not a text becomes an empty string, which has no host, so it is refused
        // and the whole list is dropped.
        const QString text = entry.is_string() ? fromStd(entry.get_ref<const std::string&>()) : QString();
        const auto address = checkedAddress(text, key, {QStringLiteral("http"), QStringLiteral("https")});
        if (!address)
            return {};
        out << *address;
    }
    return out;
}

// The host names in order; an entry that is not a host name is refused and left out.
QStringList probeHosts(const Json& object)
{
    const char* key = "connectivityProbeHosts";
    const Json* list = entryOf(object, key, Json::value_t::array, "a list");
    if (!list)
        return {};
    QStringList out;
    for (const Json& entry : *list) {
        const QString host = entry.is_string() ? fromStd(entry.get_ref<const std::string&>()).toLower() : QString();
        if (isHostName(host))
            out << host;
        else
            refuse(QString::fromLatin1(key), QStringLiteral("an entry is not a host name"));
    }
    return out;
}

// Relative paths count from the settings file's folder, not the working directory: with the base
// "/etc/shop", "../ca.pem" becomes "/etc/ca.pem". Whether the file exists is not checked here.
QStringList certificateAuthorities(const Json& object, const QDir& base)
{
    const char* key = "extraCertificateAuthorities";
    const Json* list = entryOf(object, key, Json::value_t::array, "a list");
    if (!list)
        return {};
    QStringList out;
    for (const Json& entry : *list) {
        if (!entry.is_string()) {
            refuse(QString::fromLatin1(key), QStringLiteral("an entry is not a text"));
            continue;
        }
        out << QDir::cleanPath(base.absoluteFilePath(fromStd(entry.get_ref<const std::string&>())));
    }
    return out;
}

// A faulty entry is left out and the others stay. Keys are stored in lower case, so of two keys
// that differ only in case the later one wins.
QHash<QString, AppSettings::HostTarget> hostOverrides(const Json& object)
{
    QHash<QString, AppSettings::HostTarget> out;
    const Json* map = entryOf(object, "hostOverrides", Json::value_t::object, "an object");
    if (!map)
        return out;
    for (auto entry = map->begin(); entry != map->end(); ++entry) {
        const QString host = fromStd(entry.key()).toLower();
        const QString target = entry->is_string() ? fromStd(entry->get_ref<const std::string&>()) : QString();
        // The last colon parts address and port, because an IPv6 address has colons of its own:
        // "[::1]:8443" splits at index 5 into "[::1]" and "8443", and the brackets come off before
        // parsing.
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        QString addressText = target.left(colon); // "[::1]" for IPv6
        if (addressText.startsWith(QLatin1Char('[')) && addressText.endsWith(QLatin1Char(']')))
            addressText = addressText.mid(1, addressText.size() - 2);
        const QHostAddress address(addressText);
        bool portOk = false;
        const uint port = target.mid(colon + 1).toUInt(&portOk);
        // The port is checked while still a wide uint: narrowed to quint16 first, 65536 would turn
        // into 0. A colon at -1 (none) or 0 (no address) is refused, and so is a target that is
        // not a text, which arrives here empty.
        if (!isHostName(host) || colon <= 0 || !address.isLoopback() || !portOk || port == 0 || port > 65535) {
            refuse(QStringLiteral("hostOverrides"), QStringLiteral("%1 must map to a loopback address and port").arg(host));
            continue;
        }
        out.insert(host, {address, quint16(port)});
    }
    return out;
}

AppSettings read(const Json& object, const QDir& base)
{
    AppSettings s;
    // An empty domain counts as not configured and is passed over without a log line.
    if (const auto domain = textAt(object, "backendDomain"); domain && !domain->isEmpty()) {
        if (isHostName(domain->toLower()))
            s.backendDomain = domain->toLower();
        else
            refuse(QStringLiteral("backendDomain"), QStringLiteral("not a host name"));
    }
    s.paymentHubBaseAddress = addressAt(object, "paymentHubBaseAddress", {QStringLiteral("https")}).value_or(QString());
    s.countriesServiceAddress =
        addressAt(object, "countriesServiceAddress", {QStringLiteral("https")}).value_or(QString());
    s.geolocationServiceAddresses = geolocationAddresses(object);
    if (const Json* demo = entryOf(object, "demoCredential", Json::value_t::object, "an object")) {
        // Blank fields, as in the file form's example, become none rather than an empty
        // credential.
        const auto nonEmpty = [](std::optional<QString> v) { return v && !v->isEmpty() ? v : std::nullopt; };
        s.demoLogin = nonEmpty(textAt(*demo, "login"));
        s.demoPassword = nonEmpty(textAt(*demo, "password"));
        s.demoSerialNumber = nonEmpty(textAt(*demo, "serialNumber"));
    }
    s.supportEmailAddress = textAt(object, "supportEmailAddress").value_or(QString());
    // The fallback covers a missing, null or non-text value; an empty text in the file stays
    // empty.
    s.mapServiceAddress = textAt(object, "mapServiceAddress").value_or(QStringLiteral("https://www.google.com"));
    if (const Json* cloud = entryOf(object, "cloudMessaging", Json::value_t::object, "an object")) {
        const auto value = [cloud](const char* key) { return textAt(*cloud, key).value_or(QString()); };
        // The values are placed by position, so their order must follow the struct's fields; the
        // same holds for socialLinks below.
        s.cloudMessaging = {value("apiKey"),    value("appId"),         value("messagingSenderId"), value("projectId"),
                            value("authDomain"), value("storageBucket"), value("measurementId")};
    }
    s.installerPublisher = textAt(object, "installerPublisher").value_or(QString()).trimmed();
    s.connectivityProbeHosts = probeHosts(object);
    if (const Json* social = entryOf(object, "socialLinks", Json::value_t::object, "an object")) {
        const auto link = [social](const char* key) {
            return addressAt(*social, key, {QStringLiteral("http"), QStringLiteral("https")}).value_or(QString());
        };
        s.socialLinks = {link("linkedIn"), link("tikTok"), link("facebook"), link("instagram"), link("whatsapp")};
    }
    if (const Json* card = entryOf(object, "cardCheckout", Json::value_t::object, "an object")) {
        s.cardCheckout.address = addressAt(*card, "address", {QStringLiteral("https")}).value_or(QString());
        s.cardCheckout.apiKey = textAt(*card, "apiKey").value_or(QString());
        // Null and 0, the blank form's value, are passed over silently, while -5 or "12" is
        // logged. A number too large for qint64 turns negative in the conversion and is refused as
        // well.
        const auto site = card->find("siteId");
        if (site != card->end() && site->is_number_integer() && site->get<qint64>() > 0)
            s.cardCheckout.siteId = site->get<qint64>();
        else if (site != card->end() && !site->is_null() && *site != 0)
            refuse(QStringLiteral("cardCheckout.siteId"), QStringLiteral("not a positive whole number"));
    }
    // 300 is taken; 59 is refused, and so is 300.0, which the parser stores as a floating-point
    // number. Without a valid value the optional stays empty.
    if (const auto settle = object.find("writeSettleSeconds"); settle != object.end()) {
        // At least a minute: a slow backend takes that long to record what it received.
        if (settle->is_number_integer() && settle->get<qint64>() >= 60 && settle->get<qint64>() <= 86400)
            s.writeSettleTime = std::chrono::seconds(settle->get<qint64>());
        else if (!settle->is_null())
            refuse(QStringLiteral("writeSettleSeconds"), QStringLiteral("not a whole number of seconds from 60 to 86400"));
    }
    s.extraCertificateAuthorities = certificateAuthorities(object, base);
    s.hostOverrides = hostOverrides(object);
    return s;
}

// A function-local static is ready whenever it is first asked for, whatever the start-up order of
// other statics.
std::optional<AppSettings>& inForce()
{
    static std::optional<AppSettings> settings;
    return settings;
}

} // namespace

const AppSettings& AppSettings::current()
{
    // A failed read stores default settings too, so the file is not tried again on the next call.
    if (!inForce())
        inForce() = fromFile(configFilePath());
    return *inForce();
}

// Once settings are loaded this assigns into the same object, so references from current() stay
// valid and show the new values; copies taken earlier keep the old ones.
void AppSettings::setCurrent(AppSettings settings)
{
    inForce() = std::move(settings);
}

QString AppSettings::configFilePath()
{
    // A variable set to an empty text counts as not set. The fallback path needs the
    // QCoreApplication object to exist.
    const QString named = qEnvironmentVariable(environmentVariable);
    if (!named.isEmpty())
        return named;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/merchant.json");
}

AppSettings AppSettings::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("Settings: cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    // The try spans read() as well as the parsing, so an exception from either ends in the log and
    // in default settings.
    try {
        const Json object = parsed(file.readAll());
        if (!object.is_object())
            throw std::runtime_error("the settings file must hold a JSON object");
        return read(object, QFileInfo(path).absoluteDir());
    } catch (const std::exception& error) {
        logLine(QStringLiteral("Settings: cannot read %1: %2").arg(path, QString::fromUtf8(error.what())));
        return {};
    }
}
