#pragma once

// How the answer to a write is read: the one place that decides what a reply to a write that
// moves money, goods, an order, a ticket, a register session or a catalogue record says.
//
//   done      a success status whose body the kind reads (a record, or a plain acknowledgement);
//   refused   the backend stands behind a refusal: a 4xx status (but 408 and 499, which say the
//             request was dropped on the way, not refused), or a success status whose body carries
//             the kind's refusal flag; the backend's own words go with it;
//   notSent   nothing of the request reached the backend (connection refused, name not resolved,
//             TLS refused before the request left);
//   unknown   anything else: a 5xx (a 500 may follow a stored write), a 3xx, a body that does not
//             read, a time-out, a connection closed after the request left.
//
// A kind's reader gets the reply of a success status and gives the record, or a refusal with the
// backend's words; it throws (rec::FormatError or any std::exception) when the body does not read.
//
//   SentWrite<rec::Json> sent = co_await sendWrite(kEndpoint, {}, body, readMyRecord);

#include "app/data/models/record.h"
#include "app/data/requests/http_transport.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

struct Endpoint;

// A refusal carried by a success status (a refusal flag), with the backend's words.
struct WriteRefusal {
    QString reason;
};

struct SentWrite {
    enum class Verdict { done, refused, notSent, unknown };

    Verdict verdict = Verdict::unknown;
    rec::Json record;       // done: what the backend answered, as the kind read it
    QString reason;         // refused: the backend's words (may be empty)
    int status = 0;         // the HTTP status, 0 when no reply came

    static SentWrite done(rec::Json record) { return {Verdict::done, std::move(record), {}, 200}; }
    static SentWrite refused(QString reason, int status) { return {Verdict::refused, {}, std::move(reason), status}; }
    static SentWrite notSent() { return {Verdict::notSent, {}, {}, 0}; }
    static SentWrite unknown(int status = 0) { return {Verdict::unknown, {}, {}, status}; }
};

namespace WriteReply {

// Reads the body of a success reply: the record the kind keeps, or a refusal.
using Reader = std::function<std::variant<rec::Json, WriteRefusal>(const HttpReply&)>;

// What a reply says of a write (see above). `ok`: the status is one of the endpoint's successes.
SentWrite judge(const HttpReply& reply, bool ok, const Reader& read);
// What a failure to get any reply says of a write.
SentWrite judge(const TransportError& error);
// A failure status the backend stands behind: a 4xx, except those that say the request was
// dropped on its way (408, 499). Any other failure (5xx included) leaves the write unknown.
bool isRefusalStatus(int status);

// The backend's words in a reply's body: its "message" (any letter case), "title", "detail", the
// first of its "errors", or a short plain-text body; empty when it holds none.
QString reasonOf(const HttpReply& reply);
RECORD_READER(WriteReply::reasonOf(reply))

// A reader for a body that holds a JSON object with an "isSuccess" flag: true is done with the
// object, false is a refusal with its message.
std::variant<rec::Json, WriteRefusal> readSuccessFlag(const HttpReply& reply);
RECORD_READER(WriteReply::readSuccessFlag(reply))
// A reader for a JSON object answered for a creation: its "isSuccess" true is done and false a
// refusal with its message; without the flag, a message is a refusal in those words and anything
// else does not read.
std::variant<rec::Json, WriteRefusal> readFlagOrMessage(const HttpReply& reply);
// A reader for a JSON object: done, unless its "isSuccess" is false (a refusal with its message).
std::variant<rec::Json, WriteRefusal> readObjectUnlessRefused(const HttpReply& reply);
// A reader for a body that holds the JSON value true (done) or false (a refusal without words).
std::variant<rec::Json, WriteRefusal> readTrue(const HttpReply& reply);
// A reader for any body that reads as JSON, or an empty body: done.
std::variant<rec::Json, WriteRefusal> readAnyJson(const HttpReply& reply);
// The reply to a record's update or deletion: any JSON (or none) is done, unless it is an object
// whose "isSuccess" is false (a refusal in its "message").
std::variant<rec::Json, WriteRefusal> readJsonUnlessRefused(const HttpReply& reply);

} // namespace WriteReply

// Sends a write's request through the request frame and judges its reply. Never throws.
QCoro::Task<SentWrite> sendWrite(const Endpoint& endpoint, QString pathSuffix, std::optional<QByteArray> body,
                                 WriteReply::Reader read);
// The same, on the record `id` (the address's last segment); nothing leaves when the id cannot be
// a path segment.
QCoro::Task<SentWrite> sendWriteOn(const Endpoint& endpoint, QString id, std::optional<QByteArray> body, WriteReply::Reader read);
