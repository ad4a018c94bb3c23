#pragma once

// Steps that many backend operations take on top of the request frame: a request whose success
// reply is a bare list of records, the bare JSON boolean replies, and the decode-first call.
// The common course of reading a success reply is ReplyReading::onSuccess.

#include "app/data/models/record.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/requests/reply_reading.h"
#include "app/data/requests/reply_shapes.h"
#include "app/data/requests/request_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <vector>

namespace RequestSteps {

// A row on the country host that succeeds on status 200 alone.
Endpoint countryRow(const char* name, const char* method, const char* path, unsigned headers,
                    Rule401 rule = Rule401::DropClear);

// Which text a reply is parsed from (see reply_decoder.h).
enum class ReplyText { Declared, Repaired };

rec::Json replyJson(const HttpReply& reply, ReplyText text);
RECORD_READER(RequestSteps::replyJson(reply, RequestSteps::ReplyText::Declared))
RECORD_READER(RequestSteps::replyJson(reply, RequestSteps::ReplyText::Repaired))

// A reply that must be the JSON value true or false; anything else throws rec::FormatError.
bool bareBool(const rec::Json& value);
RECORD_READER(RequestSteps::bareBool(json))
// The same, with null read as no value.
std::optional<bool> bareBoolOrNull(const rec::Json& value);
RECORD_READER(RequestSteps::bareBoolOrNull(json))

// The reply as a bare list (strict): a JSON list whose every element is an object the reader
// accepts; anything else throws.
template <typename Reader>
std::vector<ReplyShapes::RecordOf<Reader>> bareList(const HttpReply& reply, Reader read,
                                                    ReplyText text = ReplyText::Declared)
{
    const rec::Json decoded = replyJson(reply, text);
    return ReplyShapes::strictList(decoded, read);
}

// Reads a reply as a bare list (see bareList).
template <typename Reader>
auto bareListOf(Reader read, ReplyText text = ReplyText::Declared)
{
    return [read, text](const HttpReply& reply) { return bareList(reply, read, text); };
}

// Sends the row without a body (with `suffix` after its path) and reads a success reply as a
// bare list: ReplyReading::onSuccess with bareListOf.
template <typename Reader>
QCoro::Task<std::optional<std::vector<ReplyShapes::RecordOf<Reader>>>>
fetchBareList(const Endpoint& endpoint, Reader read, ReplyReading::PathSuffix suffix = {},
              ReplyText text = ReplyText::Declared, const char* errorLine = nullptr)
{
    auto readList = bareListOf(read, text);
    return ReplyReading::onSuccess(endpoint, readList, std::nullopt, std::move(suffix), errorLine);
}

// The same, telling why no list came (see ReplyReading::readReply).
template <typename Reader>
QCoro::Task<ReadResult<std::vector<ReplyShapes::RecordOf<Reader>>>>
readBareList(const Endpoint& endpoint, Reader read, ReplyReading::PathSuffix suffix = {},
             ReplyText text = ReplyText::Declared, const char* errorLine = nullptr)
{
    auto readList = bareListOf(read, text);
    return ReplyReading::readReply(endpoint, readList, std::nullopt, std::move(suffix), errorLine);
}

// Writes a text entry only when it holds something.
void putWhenNotEmpty(rec::Json& body, const char* key, const std::optional<QString>& value);

// The reply's declared JSON as one object, read by `read`; anything else throws.
template <typename Record>
Record declaredObject(const HttpReply& reply, Record (*read)(const rec::Json&))
{
    const rec::Json object = ReplyDecoder::declaredJson(reply);
    return read(RequestFrame::expectObject(object));
}

// Reads a reply as one object (see declaredObject).
template <typename Record>
auto declaredObjectOf(Record (*read)(const rec::Json&))
{
    return [read](const HttpReply& reply) { return declaredObject(reply, read); };
}

// A reply decoded before its status is looked at.
struct DecodedReply {
    FrameReply frame;
    rec::Json json;
};

// Decode first: the reply's declared JSON is read before the status, so a reply that is not
// JSON throws whatever its status, and the row's 401 rule then does not run.
QCoro::Task<DecodedReply> callDecodingFirst(const Endpoint& endpoint, QString pathSuffix = {},
                                            std::optional<QByteArray> body = std::nullopt);

} // namespace RequestSteps
