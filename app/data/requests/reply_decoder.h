#pragma once

#include "app/data/models/record.h"
#include "app/data/requests/http_transport.h"

#include <QString>

#include <optional>

// The two ways a reply body becomes text, and JSON on top of each.
//
// Declared text: decoded by the charset named in the reply's Content-Type when it is a known one;
// "application/json" without a charset is UTF-8; anything else (no type, another type, an unknown
// charset) is Latin-1. Bytes that are not valid in the charset throw rec::FormatError.
//
// Repaired text: UTF-8 with every malformed sequence replaced by U+FFFD, then the message repair
// that undoes UTF-8 read as Latin-1 (rec::normalizeMessageText).
namespace ReplyDecoder {

QString declaredText(const HttpReply& reply);
RECORD_READER(ReplyDecoder::declaredText(reply))
rec::Json declaredJson(const HttpReply& reply);
RECORD_READER(ReplyDecoder::declaredJson(reply))

QString decodeBody(const HttpReply& reply);
RECORD_READER(ReplyDecoder::decodeBody(reply))
rec::Json decodeJsonResponse(const HttpReply& reply);
RECORD_READER(ReplyDecoder::decodeJsonResponse(reply))

// The body, with the white space at either end taken off, when the repair would leave its text
// unchanged: then the body's bytes read as JSON give what decodeJsonResponse gives. That is when
// it holds none of the characters a repair starts from (Ã, Â, â, U+FFFD) and has nothing but
// ASCII at either end (clean UTF-8 is left to the JSON reader to check). None otherwise.
std::optional<QByteArray> bodyNeedingNoRepair(const HttpReply& reply);
RECORD_READER(ReplyDecoder::bodyNeedingNoRepair(reply))

// The body when its declared charset is UTF-8: then its declared text is these bytes read as
// UTF-8, and a JSON reader that checks UTF-8 itself (rec::JsonScanner) may read the bytes as they
// stand. None for any other charset.
std::optional<QByteArray> declaredUtf8Body(const HttpReply& reply);
// Whether a reply of this Content-Type declares UTF-8 (declaredUtf8Body gives its body).
bool declaresUtf8(const QByteArray& contentType);

// The text repair applied to a whole reply.
QString normalizeText(const QString& text);
RECORD_READER(ReplyDecoder::normalizeText(text))

} // namespace ReplyDecoder
