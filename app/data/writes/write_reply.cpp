/*
 * Turns the result of a write's HTTP call into a verdict that its sender can act on. sendWriteOn
 * makes an id into a path segment and passes on to sendWrite, which awaits the call and gives the
 * reply, or the transport error, to a judge overload. For a success status judge runs the reader
 * it was given, which returns a record, returns a refusal or throws; for other statuses the number
 * alone decides. The readers differ in how strict they are about the body, and share the helpers
 * that look for a flag and a message. No state is kept between calls.
 */
#include "app/data/writes/write_reply.h"

#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/app_log.h"

namespace {

using rec::Json;

// Statuses of the 4xx range that say the request was dropped on its way, not refused.
bool isDroppedOnTheWay(int status)
{
    return status == 408 || status == 499;
}

QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    return {};
}

// The order of the keys here decides, not their order in the body, and a blank or non-string value
// lets the next key try: {"message": "", "title": "Closed"} gives "Closed".
QString messageIn(const Json& body)
{
    if (!body.is_object())
        return textOf(body);
    for (const char* key : {"message", "Message", "MESSAGE", "title", "detail", "error", "Error"}) {
        if (const auto it = body.find(key); it != body.end()) {
            if (const QString text = textOf(*it); !text.isEmpty())
                return text;
        }
    }
    if (const auto errors = body.find("errors"); errors != body.end()) {
        if (errors->is_array()) {
            for (const Json& error : *errors) {
                // An error that is an object is searched by the same rules, so {"errors":
                // [{"detail": "Too late"}]} gives "Too late".
                if (const QString text = error.is_object() ? messageIn(error) : textOf(error); !text.isEmpty())
                    return text;
            }
        } else if (errors->is_object()) {
            // Here each field holds a list of messages, and only the front of each list is tried:
            // {"a": [], "b": ["Too long"]} gives "Too long".
            for (const auto& [field, list] : errors->items()) {
                if (list.is_array() && !list.empty()) {
                    if (const QString text = textOf(list.front()); !text.isEmpty())
                        return text;
                }
            }
        }
    }
    return {};
}

// A refusal's words are shown as they are written; a page of HTML or a long trace is not words.
QString shownReason(QString text)
{
    // Whitespace is collapsed first, so the length is counted on what would be shown. A text of
    // 300 characters is kept; one of 301 is dropped whole, not cut.
    text = text.simplified();
    if (text.startsWith(QLatin1Char('<')) || text.size() > 300)
        return {};
    return text;
}

// The success flag of a reply's object, under any of the names the backend gives it.
const Json* successFlagIn(const Json& body)
{
    // The first name present is returned whatever its type, so callers check for a boolean. The
    // pointer leads into body and is valid only as long as body is.
    for (const char* key : {"isSuccess", "IsSuccess", "success"}) {
        if (const auto it = body.find(key); it != body.end())
            return &*it;
    }
    return nullptr;
}

Json objectOf(const HttpReply& reply)
{
    Json body = ReplyDecoder::decodeJsonResponse(reply);
    if (!body.is_object())
        throw rec::FormatError("the reply is not an object");
    return body;
}

} // namespace

namespace WriteReply {

QString reasonOf(const HttpReply& reply)
{
    QString text;
    // A body that cannot be decoded costs only the words: the refusal already rests on the status.
    try {
        text = ReplyDecoder::decodeBody(reply).trimmed();
    } catch (const std::exception&) {
        return {};
    }
    if (text.isEmpty())
        return {};
    // With false as the last argument, a parse failure gives a discarded value instead of
    // throwing. JSON without a message therefore gives no words, and only text that is not JSON is
    // shown as it stands.
    const Json body = Json::parse(text.toStdString(), nullptr, false);
    if (!body.is_discarded())
        return shownReason(messageIn(body));
    return shownReason(text);
}

SentWrite judge(const HttpReply& reply, bool ok, const Reader& read)
{
    if (ok) {
        try {
            std::variant<Json, WriteRefusal> read_ = read(reply);
            if (auto* refusal = std::get_if<WriteRefusal>(&read_))
                return SentWrite::refused(shownReason(refusal->reason), reply.status);
            SentWrite sent = SentWrite::done(std::move(std::get<Json>(read_)));
            // done() fills in 200; the real status, such as 201, replaces it.
            sent.status = reply.status;
            return sent;
        } catch (const std::exception& error) {
            qCWarning(appLog).noquote() << QStringLiteral("A write's success reply does not read (%1 %2): %3")
                                               .arg(QString::fromLatin1(reply.method), reply.address, QString::fromUtf8(error.what()));
            // The backend may have stored the write although its answer does not read, so this is
            // not a refusal. The pipeline looks an unknown write up.
            return SentWrite::unknown(reply.status);
        }
    }
    if (isRefusalStatus(reply.status))
        return SentWrite::refused(reasonOf(reply), reply.status);
    return SentWrite::unknown(reply.status);
}

bool isRefusalStatus(int status)
{
    return status >= 400 && status < 500 && !isDroppedOnTheWay(status);
}

SentWrite judge(const TransportError& error)
{
    // The difference matters to the pipeline: notSent settles the write as not done, while unknown
    // keeps it recorded.
    return error.neverSent() ? SentWrite::notSent() : SentWrite::unknown();
}

std::variant<Json, WriteRefusal> readSuccessFlag(const HttpReply& reply)
{
    const Json body = objectOf(reply);
    const Json* flag = successFlagIn(body);
    // A flag such as "true" or 1 is not a boolean and throws too, which judge turns into unknown.
    if (!flag || !flag->is_boolean())
        throw rec::FormatError("the reply has no success flag");
    if (!flag->get<bool>())
        return WriteRefusal{messageIn(body)};
    return body;
}

std::variant<Json, WriteRefusal> readFlagOrMessage(const HttpReply& reply)
{
    Json body = objectOf(reply);
    // The flag outranks the message: {"success": true, "message": "Saved"} is done, while
    // {"message": "Saved"} alone is a refusal.
    if (const Json* flag = successFlagIn(body); flag && flag->is_boolean()) {
        if (!flag->get<bool>())
            return WriteRefusal{messageIn(body)};
        return body;
    }
    if (const QString message = messageIn(body); !message.isEmpty())
        return WriteRefusal{message};
    throw rec::FormatError("the reply has neither a success flag nor a message");
}

std::variant<Json, WriteRefusal> readObjectUnlessRefused(const HttpReply& reply)
{
    Json body = objectOf(reply);
    // Unlike in readSuccessFlag, a missing or non-boolean flag counts as done.
    if (const Json* flag = successFlagIn(body); flag && flag->is_boolean() && !flag->get<bool>())
        return WriteRefusal{messageIn(body)};
    return body;
}

std::variant<Json, WriteRefusal> readTrue(const HttpReply& reply)
{
    const Json body = ReplyDecoder::decodeJsonResponse(reply);
    if (!body.is_boolean())
        throw rec::FormatError("the reply is not true or false");
    if (!body.get<bool>())
        return WriteRefusal{};
    return body;
}

std::variant<Json, WriteRefusal> readAnyJson(const HttpReply& reply)
{
    const QString text = ReplyDecoder::decodeBody(reply).trimmed();
    if (text.isEmpty())
        return Json::object();
    Json body = Json::parse(text.toStdString(), nullptr, false);
    if (body.is_discarded())
        throw rec::FormatError("the reply is not JSON");
    return body;
}

std::variant<Json, WriteRefusal> readJsonUnlessRefused(const HttpReply& reply)
{
    std::variant<Json, WriteRefusal> read = readAnyJson(reply);
    // Only an object can carry a refusal, so a bare false is done here, though readTrue refuses
    // it.
    if (const Json* body = std::get_if<Json>(&read); body && body->is_object()) {
        if (const Json* flag = successFlagIn(*body); flag && flag->is_boolean() && !flag->get<bool>())
            return WriteRefusal{messageIn(*body)};
    }
    return read;
}

} // namespace WriteReply

QCoro::Task<SentWrite> sendWriteOn(const Endpoint& endpoint, QString id, std::optional<QByteArray> body, WriteReply::Reader read)
{
    QString segment;
    try {
        segment = RequestFrame::segment(id);
    } catch (const std::exception& error) {
        RequestFrame::logException(endpoint.name, error);
        co_return SentWrite::notSent();
    }
    co_return co_await sendWrite(endpoint, segment, std::move(body), std::move(read));
}

// The endpoint is held by reference and its name is read after the await, so it must outlive the
// task.
QCoro::Task<SentWrite> sendWrite(const Endpoint& endpoint, QString pathSuffix, std::optional<QByteArray> body,
                                 WriteReply::Reader read)
{
    try {
        const FrameReply r = co_await RequestFrame::call(endpoint, std::move(pathSuffix), std::move(body));
        SentWrite sent = WriteReply::judge(r.reply, r.ok, read);
        // Judging a reply gives no notSent, so what is neither done nor refused here is unknown.
        if (sent.verdict != SentWrite::Verdict::done)
            qCInfo(appLog).noquote() << QStringLiteral("%1: HTTP %2, %3").arg(QString::fromLatin1(endpoint.name)).arg(r.reply.status)
                                            .arg(sent.verdict == SentWrite::Verdict::refused ? QStringLiteral("refused") : QStringLiteral("not known"));
        co_return sent;
    } catch (const TransportError& error) {
        RequestFrame::logException(endpoint.name, error);
        co_return WriteReply::judge(error);
    } catch (const std::exception& error) {
        // Thrown while the request was being built (an address or a body that cannot be made):
        // nothing left.
        RequestFrame::logException(endpoint.name, error);
        co_return SentWrite::notSent();
    }
}
