#pragma once

// Backend operations as rows of test tables: how to call one and what its result reads as, so
// that a table row names the operation and gives the result it expects as text.
//
//   const std::vector<Operation> all = {
//       {"getTaxes", "GET", api + "BeneficiarysTaxes/GetBeneficiarysTaxes",
//        [] { return resultOf(ApiRequests::getTaxes()); }},
//   };
//   EXPECT_EQ(runAnswered(*backend, operation(all, "getTaxes"), 200, "[]"), "[]");

#include "app/data/requests/request_frame.h"
#include "support/log_capture.h"
#include "support/result_text.h"
#include "support/test_backend.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

struct Operation {
    const char* name;
    QByteArray method;
    QString address;
    std::function<QString()> run; // calls the operation and waits for its result
};

// The row of that name; throws when there is none.
const Operation& operation(const std::vector<Operation>& all, const char* name);

template <typename T>
QString resultOf(QCoro::Task<T> task)
{
    return resultText(QCoro::waitFor(std::move(task)));
}

// Runs the operation after routing its address to this reply.
QString runAnswered(TestBackend& backend, const Operation& op, int status, const QByteArray& body);

// A signed-in session that is also stored under "authData", so that a test sees a 401 drop it.
void storeSession();
bool hasStoredSession();

// Answers the operation with `status` and a refusal {"isSuccess":false,"message":"expired"},
// then checks its result and what its 401 rule did: a 401 drops the stored session and raises
// `unauthorized` (unless the rule is none); another failure lowers the signal under the
// drop+clear rules and leaves it alone otherwise.
void expectFailureReply(TestBackend& backend, const Operation& op, int status, Rule401 rule, const QString& result);

// Answers the operation with this reply and checks its result, and that no exception line
// ("Error in ") was written meanwhile.
void expectAnswer(TestBackend& backend, LogCapture& logs, const Operation& op, int status, const QByteArray& body,
                  const QString& result);

// The operation's last request: its verb and address, the bearer of storeSession(), the JSON
// content type and the empty "X-Tenant" only where a row says so, no "Accept", and its body
// (null: none) with its keys in order and its numbers of the same kind.
void expectSent(const RecordedRequest& sent, const Operation& op, bool jsonContent, bool tenant, const rec::Json& body);
