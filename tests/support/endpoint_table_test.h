#pragma once

// Endpoint tests as tables: each file lists its backend operations once (how to call each one and
// where it goes) and its cases name them. A result reads as one short text (support/result_text.h).
//
//   std::vector<EndpointCall> operations() {
//       return {{"getFinances", "GET", api + "BeneficiaryFinance/GetFinances",
//                [] { return awaitedText(ApiRequests::getFinances()); }}};
//   }
//   class FinanceRequestsTest : public EndpointTableTest {
//   protected:
//       FinanceRequestsTest() : EndpointTableTest(operations()) {}
//   };
//   EXPECT_EQ(answer("getFinances", 200, "[]"), "[]");

#include "app/data/requests/request_frame.h"
#include "support/backend_fixture.h"
#include "support/result_text.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

// What an operation sends: the header sets it carries (Header:: flags of the request frame) and
// its body text exactly as sent (empty: no body).
struct ExpectedRequest {
    const char* name;
    unsigned headers;
    QByteArray body;
};

struct EndpointCall {
    const char* name;
    QByteArray method;
    QString address;
    std::function<QString()> call;
};

template <typename T>
QString awaitedText(QCoro::Task<T> task)
{
    return resultText(QCoro::waitFor(std::move(task)));
}

// A backend test with a signed-in session (token "tok-SECRET-session") and a table of operations.
class EndpointTableTest : public BackendTest {
protected:
    explicit EndpointTableTest(std::vector<EndpointCall> calls) : m_calls(std::move(calls)) {}
    void SetUp() override;

    const std::vector<EndpointCall>& operations() const { return m_calls; }
    // The row of that name; throws std::invalid_argument when there is none.
    const EndpointCall& operation(const char* name) const;
    // Routes the operation's address to this reply, calls the operation and gives its result text.
    QString answer(const char* name, int status, const QByteArray& body,
                   const QByteArray& contentType = "application/json");
    // Calls each operation against a failure reply and checks what it sent: its verb and address,
    // exactly the expected header sets with their values, and the body.
    void expectSends(const std::vector<ExpectedRequest>& requests);
    // Answers the operation with `status` and a refusal {"isSuccess":false,"message":"expired"}
    // while a session is stored under "authData", then checks its result and what the row's 401
    // rule did: a 401 drops the stored session and raises `unauthorized` (unless the rule is
    // none); another failure lowers the signal under the drop+clear rules, else leaves it.
    void expectFailureReply(const char* name, int status, Rule401 rule, const QString& result);

private:
    std::vector<EndpointCall> m_calls;
};
