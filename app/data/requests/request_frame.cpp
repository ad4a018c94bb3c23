/*
 * Turns an endpoint row into one HTTP exchange and settles what the reply does to the session
 * state. call() builds the address and headers, awaits the transport, notes for BackendAnswers
 * whether a backend host answered, compares session scopes and only then applies the 401 rule.
 * That order matters: a reply to an ended session throws before a rule can touch the session that
 * followed. The other functions build failure and log texts, recognise two of those texts again by
 * their beginnings, and check the kind of a decoded value.
 */
#include "app/data/requests/request_frame.h"

#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/requests/backend_answers.h"
#include "app/data/requests/country_code.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

QString countryLabel()
{
    const QString& code = HostCountry::code();
    const auto label = CountryCode::validated(code);
    // A code that validates to a different spelling is refused as well, not quietly replaced, so
    // the host name is only ever built from a code already in its validated form.
    if (!label || *label != code)
        throw TransportError("no usable country code for the backend host", true);
    return *label;
}

QByteArray bearerValue()
{
    const bool hasToken = signedInRecord() && signedInRecord()->token;
    return "Bearer " + (hasToken ? signedInRecord()->token->toUtf8() : QByteArray("null"));
}

QList<QPair<QByteArray, QByteArray>> headersOf(unsigned set)
{
    QList<QPair<QByteArray, QByteArray>> out;
    if (set & Header::Bearer)
        out.append(qMakePair(QByteArray("Authorization"), bearerValue()));
    if (set & Header::JsonContent)
        out.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (set & Header::AcceptJson)
        out.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (set & Header::Tenant)
        out.append(qMakePair(QByteArray("X-Tenant"), QByteArray(""))); // sent with no value
    return out;
}

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

bool OkStatuses::contains(int status) const
{
    // A list of codes decides alone; the bounds count only when the list is empty. The default
    // bounds 0 and -1 contain no status, so an empty list accepts nothing. For example, range(200,
    // 299) accepts 204 while only({200}) refuses it.
    if (!m_codes.empty())
        return std::find(m_codes.begin(), m_codes.end(), status) != m_codes.end();
    return status >= m_first && status <= m_last;
}

namespace RequestFrame {

QString address(HostForm host, const QString& path)
{
    const AppSettings& settings = AppSettings::current();
    switch (host) {
    case HostForm::Country:
        return QStringLiteral("https://") + countryLabel() + QLatin1Char('.') + settings.backendDomain
               + QStringLiteral("/api/") + path;
    case HostForm::FixedCountry:
        return QStringLiteral("https://") + QLatin1String(CountryCode::fallback) + QLatin1Char('.')
               + settings.backendDomain + QStringLiteral("/api/") + path;
    case HostForm::PaymentHub:
        return settings.paymentHubBaseAddress + QLatin1Char('/') + path;
    case HostForm::Absolute:
        return path;
    }
    // Reached only by a value outside the enumerators, as each listed form returns above.
    return path;
}

QString segment(const QString& value)
{
    // Percent-encoding leaves dots as they are, so "." and ".." would pass through unchanged and
    // must be refused here. A slash is encoded: "a/b" becomes "/a%2Fb", still one segment.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw TransportError("refused path segment");
    return QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value, "@"));
}

QByteArray jsonBody(const rec::Json& body)
{
    return rec::dumpUtf8(body);
}

QCoro::Task<FrameReply> call(const Endpoint& endpoint, QString pathSuffix, std::optional<QByteArray> body,
                             std::shared_ptr<ReplyBodyStream> bodyStream)
{
    HttpRequest request;
    request.method = endpoint.method;
    // Runs before the try block: a refused country code reaches the caller as a TransportError
    // without being noted as a request that got no reply.
    request.address = address(endpoint.host, endpoint.path + pathSuffix);
    request.headers = headersOf(endpoint.headers);
    request.body = std::move(body);
    request.timeout = endpoint.timeout;
    request.bodyStream = std::move(bodyStream);
    // Whether the backend's own hosts answer tells the screens when to read again what failed.
    const bool toBackend = endpoint.host == HostForm::Country || endpoint.host == HostForm::FixedCountry;
    FrameReply out;
    // The reply belongs to the session that asked: one that ended meanwhile gets nothing of it. A
    // request sent signed out (the country look-ups of the sign-in) asked for no session: its
    // reply stands, but its 401 cannot be about the session signed in since.
    const quint64 scope = SignedInSession::instance().scope();
    // Read before the await, like the scope. The coroutine does not suspend between headersOf()
    // and here, so both describe the session whose token went into the headers.
    const bool sentInASession = signedInRecord() && signedInRecord()->token;
    try {
        out.reply = co_await HttpTransport::send(std::move(request));
    } catch (const TransportError& error) {
        if (toBackend)
            BackendAnswers::instance().noteNoReply(error.neverSent());
        throw;
    }
    // Any status counts as an answer, a 500 included. This comes before the scope check, so a
    // reply that is then dropped still shows that the host answered.
    if (toBackend)
        BackendAnswers::instance().noteReply();
    const bool sessionChanged = SignedInSession::instance().scope() != scope;
    if (sessionChanged && sentInASession)
        throw ReplyOfEndedSession();
    out.ok = endpoint.ok.contains(out.reply.status);
    out.sessionBegunSince = sessionChanged;
    if (!sessionChanged)
        apply401(endpoint.rule401, out.reply.status, out.ok);
    co_return out;
}

void dropSession()
{
    LocalStorage(StorageKeys::authData).removeData(); // started, not awaited
    unauthorized().setValue(true);
}

// The status is tested before `ok`, so a 401 drops the session even for a row that lists 401 as a
// success. For the rest, a 500 lowers the signal under both clearing rules, while a 200 lowers it
// only under DropClearAlways.
void apply401(Rule401 rule, int status, bool ok)
{
    if (rule == Rule401::None)
        return;
    if (status == 401) {
        dropSession();
        return;
    }
    if (rule == Rule401::DropOnly)
        return;
    if (!ok || rule == Rule401::DropClearAlways)
        unauthorized().setValue(false);
}

namespace {
const QString kHttpTextPrefix = QStringLiteral("HTTP ");
const QString kNetworkTextPrefix = QStringLiteral("Erreur réseau: ");
} // namespace

QString httpText(const HttpReply& reply)
{
    // The cut applies to the declared text alone: with status 404 the prefix takes 10 characters,
    // so the whole is at most 210.
    return kHttpTextPrefix + QString::number(reply.status) + QStringLiteral(": ") + ReplyDecoder::declaredText(reply).left(200);
}

QString networkText(const std::exception& error)
{
    return kNetworkTextPrefix + errorText(error);
}

bool isNetworkText(const QString& text)
{
    return text.startsWith(kNetworkTextPrefix);
}

bool isHttpText(const QString& text)
{
    // Spells out the beginning that httpText() writes, so a change to kHttpTextPrefix or to the ":
    // " separator must be made here too. "HTTP 404: gone" matches; a status without exactly three
    // digits does not.
    static const QRegularExpression pattern(QStringLiteral("^HTTP \\d{3}: "));
    return pattern.match(text).hasMatch();
}

QString trace(const QString& prefix, const HttpReply& reply)
{
    return prefix + QString::number(reply.status) + QLatin1Char('\n') + QString::fromLatin1(reply.method)
           + QLatin1Char(' ') + reply.address + QLatin1Char('\n') + ReplyDecoder::declaredText(reply);
}

void logException(const char* name, const std::exception& error)
{
    developerLog(QStringLiteral("Error in ") + QString::fromLatin1(name) + QStringLiteral(": ") + errorText(error));
}

// Works on its own copy, so a caller that passes its body by name still sends the codes.
rec::Json withoutOneTimeCodes(rec::Json body)
{
    for (const char* key : {"otp", "codeOtp", "CodeOtp"})
        body.erase(key);
    return body;
}

const rec::Json& expectObject(const rec::Json& value)
{
    if (!value.is_object())
        throw rec::FormatError("the reply is not a JSON object");
    return value;
}

const rec::Json& expectList(const rec::Json& value)
{
    if (!value.is_array())
        throw rec::FormatError("the reply is not a JSON list");
    return value;
}

} // namespace RequestFrame
