#pragma once

// What every backend operation shares: the address forms, the header sets, the JSON body, the
// success statuses, the 401 rules, the failure texts and the exception line. An operation is an
// Endpoint (one table row) plus the few steps that read its reply:
//
//   const Endpoint kBalance{"accountBalanceRequest", "GET", HostForm::Country,
//                           "BeneficiarySales/BeneficiaryBalances", Header::Bearer | Header::Tenant,
//                           OkStatuses::range(200, 299), Rule401::DropClear};
//   const FrameReply r = co_await RequestFrame::call(kBalance);
//   if (!r.ok) co_return std::nullopt;   // the 401 rule has already run
//   ... ReplyDecoder::declaredJson(r.reply) ...
//
// Operations catch every exception around their whole body, log it once with
// RequestFrame::logException and return their failure value.
//
// Three habits keep coroutines safe with GCC 12 and QCoro 0.8: never co_await inside a braced
// initializer (Outcome{co_await f()}) and never pass an aggregate built in place (f(Request{...}))
// as a coroutine argument, since both destroy a temporary twice; and never co_return a member or
// a global by name, since QCoro moves it out. Use a named local variable in each case.

#include "app/data/models/record.h"
#include "app/data/requests/http_transport.h"
#include "app/data/signed_in_session.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

enum class HostForm {
    Country,      // https://<HostCountry::code()>.<backendDomain>/api/<path>
    FixedCountry, // https://tg.<backendDomain>/api/<path>
    PaymentHub,   // <paymentHubBaseAddress>/<path>
    Absolute,     // the path is a complete address (outside services)
};

namespace Header {
enum : unsigned {
    None = 0,
    Bearer = 1 << 0,      // Authorization: Bearer <token of signedInRecord()> ("Bearer null" without one)
    JsonContent = 1 << 1, // Content-Type: application/json (no charset)
    AcceptJson = 1 << 2,  // Accept: application/json
    Tenant = 1 << 3,      // X-Tenant with an empty value
};
}

// What a 401 and the other replies do to the session signal.
enum class Rule401 {
    DropClear,       // 401 drops the session; other failures lower `unauthorized`
    DropClearAlways, // as DropClear, and a success lowers it too
    DropOnly,        // 401 drops the session; nothing else
    None,            // a 401 is an ordinary failure reply
};

class OkStatuses {
public:
    static OkStatuses only(std::initializer_list<int> codes) { return OkStatuses(codes); }
    static OkStatuses range(int first, int last) { return OkStatuses(first, last); }
    bool contains(int status) const;

private:
    explicit OkStatuses(std::initializer_list<int> codes) : m_codes(codes) {}
    OkStatuses(int first, int last) : m_first(first), m_last(last) {}
    std::vector<int> m_codes;
    int m_first = 0;
    int m_last = -1;
};

// One row of an endpoint table.
struct Endpoint {
    const char* name; // the operation's name, used in its log lines
    QByteArray method;
    HostForm host;
    QString path; // the backend's own path, with its exact casing
    unsigned headers = Header::None;
    OkStatuses ok = OkStatuses::only({200});
    Rule401 rule401 = Rule401::None;
    std::optional<std::chrono::milliseconds> timeout = std::nullopt;
};

// A reply that came after the session that sent its request ended (a sign-out, a sign-in of
// another user or shop, a renewed session came between): it is dropped, a 401 included, so that
// it changes nothing of the session that followed. The request may have reached the backend.
class ReplyOfEndedSession : public TransportError {
public:
    ReplyOfEndedSession() : TransportError("the session that sent the request has ended", false) {}
};

struct FrameReply {
    HttpReply reply;
    bool ok = false; // the status is one of the endpoint's success statuses
    // Sent signed out, answered once a session was signed in: no 401 rule applies to it.
    bool sessionBegunSince = false;
};

namespace RequestFrame {

// The address of a path under a host form. A country host needs a current country code of two
// letters, else this throws (the exception path).
QString address(HostForm host, const QString& path);

// "/" + an identifier or search term percent-encoded as one path segment, so that "/", "?", "#"
// or ".." typed or scanned can never change the endpoint. Empty, "." and ".." are refused (throw).
QString segment(const QString& value);

// The JSON text of a body, as UTF-8.
QByteArray jsonBody(const rec::Json& body);

// Builds the request of a row (path + suffix), sends it and applies the row's 401 rule.
// Throws TransportError when no reply came, ReplyOfEndedSession when the signed-in session that
// sent it (SignedInSession's scope) ended while it was under way. A request sent signed out keeps
// its reply then, without its 401 rule. A body that `bodyStream` takes is handed to it as it
// arrives (see ReplyBodyStream), whatever the session: the caller drops what it made of the body
// when the call throws.
QCoro::Task<FrameReply> call(const Endpoint& endpoint, QString pathSuffix = {},
                             std::optional<QByteArray> body = std::nullopt,
                             std::shared_ptr<ReplyBodyStream> bodyStream = {});

// Drops the session: "authData" is removed (started, not awaited) and `unauthorized` raised.
void dropSession();
void apply401(Rule401 rule, int status, bool ok);

// "HTTP <status>: " + the reply's declared text, cut to its first 200 characters.
QString httpText(const HttpReply& reply);
// "Erreur réseau: " + the error's text.
QString networkText(const std::exception& error);
// Whether a record's message is one of these texts (no reply came; a reply of an unexpected
// status), which a screen tells in its own words rather than showing it raw.
bool isNetworkText(const QString& text);
bool isHttpText(const QString& text);
// <prefix><status>\n<METHOD> <address>\n<declared text>
QString trace(const QString& prefix, const HttpReply& reply);
// The exception line: "Error in <name>: <error>".
void logException(const char* name, const std::exception& error);
// A request body as it may be logged: without its one-time codes ("otp", "codeOtp", "CodeOtp").
rec::Json withoutOneTimeCodes(rec::Json body);

// Reply shapes: the decoded value itself when it has the kind, else rec::FormatError.
// Name the decoded value first: a temporary would be gone before the reference is used.
const rec::Json& expectObject(const rec::Json& value);
const rec::Json& expectList(const rec::Json& value);
const rec::Json& expectObject(rec::Json&&) = delete;
const rec::Json& expectList(rec::Json&&) = delete;

// An operation's error record: its result record read from {"message": text, "isSuccess": false}.
template <typename Record>
Record errorRecord(const QString& message)
{
    rec::Json map = rec::Json::object();
    map["message"] = rec::toStd(message);
    map["isSuccess"] = false;
    return Record::fromMap(map);
}

} // namespace RequestFrame
