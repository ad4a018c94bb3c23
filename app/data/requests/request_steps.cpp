/*
 * Supplies small steps around RequestFrame::call: building a country row, choosing the text a
 * reply is parsed from, and checking strict boolean replies. callDecodingFirst takes over the 401
 * rule from the frame so that it runs after decoding.
 */
#include "app/data/requests/request_steps.h"

namespace RequestSteps {

Endpoint countryRow(const char* name, const char* method, const char* path, unsigned headers, Rule401 rule)
{
    return Endpoint{name, method, HostForm::Country, QString::fromLatin1(path), headers, OkStatuses::only({200}), rule};
}

rec::Json replyJson(const HttpReply& reply, ReplyText text)
{
    return text == ReplyText::Repaired ? ReplyDecoder::decodeJsonResponse(reply) : ReplyDecoder::declaredJson(reply);
}

bool bareBool(const rec::Json& value)
{
    // Nothing is converted: 1, "true" and null all throw.
    if (!value.is_boolean())
        throw rec::FormatError("the reply is not a JSON boolean");
    return value.get<bool>();
}

std::optional<bool> bareBoolOrNull(const rec::Json& value)
{
    if (value.is_null())
        return std::nullopt;
    return bareBool(value);
}

QCoro::Task<DecodedReply> callDecodingFirst(const Endpoint& endpoint, QString pathSuffix,
                                            std::optional<QByteArray> body)
{
    Endpoint withoutRule = endpoint;
    // call() would apply the rule before the body is parsed, so the copy is sent without it.
    withoutRule.rule401 = Rule401::None;
    DecodedReply out;
    out.frame = co_await RequestFrame::call(withoutRule, pathSuffix, std::move(body));
    out.json = ReplyDecoder::declaredJson(out.frame.reply);
    // Repeats the frame's own check, which had no rule to hold back here.
    if (!out.frame.sessionBegunSince)
        RequestFrame::apply401(endpoint.rule401, out.frame.reply.status, out.frame.ok);
    co_return out;
}

void putWhenNotEmpty(rec::Json& body, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        body[key] = rec::json(*value);
}

} // namespace RequestSteps
