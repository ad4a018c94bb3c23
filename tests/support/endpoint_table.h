#pragma once

// Endpoint tests as tables: each file lists its backend operations once (how to call each one,
// where it goes and how its result reads as text, see support/result_text.h) and its cases name
// them, so that one loop checks every operation of a file for what it sends, what it returns and
// what a failure reply does to the session.
//
//   std::vector<EndpointCase> endpoints() {
//       return {{"getFinances", "GET", api + "BeneficiaryFinance/GetFinances",
//                [] { return awaitedText(ReportRequests::getFinances()); }}};
//   }
//   class FinanceRequestsTest : public EndpointTableTest {
//   protected:
//       FinanceRequestsTest() : EndpointTableTest(endpoints()) {}
//   };
//   EXPECT_EQ(answer("getFinances", 200, "[]"), "[]");
//
// A fixture with other needs (another session, another country) uses the free functions.

#include "app/data/requests/request_frame.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/result_text.h"
#include "support/test_backend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct EndpointCase {
    const char* name;
    QByteArray method;
    QString address;
    std::function<QString()> run; // calls the operation and describes its result
};

// The row of that name; throws std::invalid_argument when there is none.
const EndpointCase& caseNamed(const std::vector<EndpointCase>& all, const char* name);

template <typename T>
QString awaitedText(QCoro::Task<T> task)
{
    return resultText(QCoro::waitFor(std::move(task)));
}

using HeaderValues = std::vector<std::pair<QByteArray, QByteArray>>;

// What one request carried, header by header: these headers with these values, none of
// `notSent`, and a JSON object body with these keys in this order (no keys: no body at all).
struct ExpectedRequestShape {
    const char* name;
    HeaderValues headers;
    std::vector<QByteArray> notSent;
    std::vector<std::string> bodyKeys;
};

// What one request carried, as the request frame builds it: exactly these header sets (Header::
// flags; a bearer is "tok-SECRET-session") and this body text as sent (empty: no body).
struct ExpectedRequest {
    const char* name;
    unsigned headers;
    QByteArray body;
};

// Answers the case's address with a failure, runs it and checks the request it sent.
void expectSends(TestBackend& backend, const EndpointCase& op, const ExpectedRequestShape& expected);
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

// With a session stored under "authData", answers the operation with `status` and `body`, then
// checks its result and what the 401 rule did: a 401 drops the stored session and raises
// `unauthorized` (unless the rule is none); another failure lowers the signal under the
// drop+clear rules, else leaves it.
void expectFailureRule(TestBackend& backend, const EndpointCase& op, int status, Rule401 rule,
                       const QString& failureResult, const QByteArray& body);

// Runs the case against a 401 and a 500 reply carrying `body`, storing a session each time.
void expectFailureReplies(TestBackend& backend, const EndpointCase& op, Rule401 rule, const QString& failureResult,
                          const QByteArray& body = "{}");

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

// A backend test with a signed-in session (token "tok-SECRET-session") and a table of operations.
class EndpointTableTest : public BackendTest {
protected:
    explicit EndpointTableTest(std::vector<EndpointCase> calls) : m_calls(std::move(calls)) {}
    void SetUp() override;

    const std::vector<EndpointCase>& operations() const { return m_calls; }
    const EndpointCase& operation(const char* name) const { return caseNamed(m_calls, name); }
    // Routes the operation's address to this reply, calls the operation and gives its result text.
    QString answer(const char* name, int status, const QByteArray& body,
                   const QByteArray& contentType = "application/json");
    // Calls each operation against a failure reply and checks what it sent.
    void expectSends(const std::vector<ExpectedRequest>& requests);
    // expectFailureRule with a signed-in session and the refusal {"isSuccess":false,"message":"expired"}.
    void expectFailureReply(const char* name, int status, Rule401 rule, const QString& result);

private:
    std::vector<EndpointCase> m_calls;
};
