#pragma once

// Tables of backend operations for the request tests. A row says how to call one operation and
// how its result reads as text, so that one loop checks every operation of a file for what it
// sends, what it returns and what a failure reply does to the session.

#include "app/data/models/record.h"
#include "app/data/requests/request_frame.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct EndpointCase {
    const char* name;
    QByteArray method;
    QString address;
    std::function<QString()> run; // calls the operation and describes its result
};

const EndpointCase& caseNamed(const std::vector<EndpointCase>& all, const char* name);

// What one request carried: these headers with these values, none of `notSent`, and a JSON
// object body with these keys in this order (no keys: no body at all).
struct ExpectedRequest {
    const char* name;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::vector<QByteArray> notSent;
    std::vector<std::string> bodyKeys;
};

// Answers the case's address with a failure, runs it and checks the request it sent.
void expectSends(TestBackend& backend, const EndpointCase& op, const ExpectedRequest& expected);

// One reply to one operation of a table, and what must come of it.
struct ReplyCase {
    const char* name;
    int status;
    QByteArray body;
    const char* result;
    const char* line = nullptr; // a text that one log line must hold; none: no "Error in" line
};

// For each case: answers the operation's address with the reply, runs it and checks its result
// and its log. The replies must not be 401 or failures: a raised `unauthorized` must stay raised.
void expectResults(TestBackend& backend, LogCapture& logs, const std::vector<EndpointCase>& all,
                   const std::vector<ReplyCase>& cases);

// One reply to one operation of a table, and the whole log lines it must bring.
struct TraceCase {
    const char* name;
    int status;
    QByteArray body;
    QStringList lines;
};

void expectLogLines(TestBackend& backend, LogCapture& logs, const std::vector<EndpointCase>& all,
                    const std::vector<TraceCase>& cases);

// Runs the case against a 401 and a 500 reply carrying `body` (with a stored session each time)
// and checks the result and what the 401 rule did to "authData" and `unauthorized`.
void expectFailureReplies(TestBackend& backend, const EndpointCase& op, Rule401 rule, const QString& failureResult,
                          const QByteArray& body = "{}");

// Results as text.
QString describe(bool value);
QString describe(const std::optional<bool>& value);
QString describe(const std::optional<rec::Json>& value);

// "nothing", or the records' keys as [a,b].
template <typename T, typename Key>
QString describeList(const std::optional<std::vector<T>>& records, Key key)
{
    if (!records)
        return QStringLiteral("nothing");
    QStringList keys;
    for (const T& record : *records)
        keys << key(record);
    return QLatin1Char('[') + keys.join(QLatin1Char(',')) + QLatin1Char(']');
}
