/*
 * Runs a backend operation from a table row against a chosen reply and checks its result, its log
 * lines and what became of the session. The reply checks go through runAnswered(), which routes
 * the row's address before the call. expectSent() instead reads a request already recorded, and
 * expects the token that storeSession() puts in place. The stored entry, currentAuth and the
 * unauthorized signal are shared state, so expectFailureReply() sets them anew each time.
 */
#include "support/operation_rows.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/record_asserts.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The result refers into the given vector, which must outlive it. Names are compared by their
// text, not by pointer.
const Operation& operation(const std::vector<Operation>& all, const char* name)
{
    for (const Operation& op : all)
        if (qstrcmp(op.name, name) == 0)
            return op;
    throw std::invalid_argument(name);
}

QString runAnswered(TestBackend& backend, const Operation& op, int status, const QByteArray& body)
{
    backend.on(op.method, op.address).reply(status, body);
    return op.run();
}

void storeSession()
{
    // The stored copy and the one in memory carry the same token; the wait makes sure the entry is
    // written before the operation runs.
    QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"tok-SECRET-session"})")));
    ResultModel session;
    session.isSuccess = true;
    session.token = QStringLiteral("tok-SECRET-session");
    currentAuth = session;
}

bool hasStoredSession()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
}

void expectFailureReply(TestBackend& backend, const Operation& op, int status, Rule401 rule, const QString& result)
{
    storeSession();
    // The signal starts opposite to the change looked for: false before a 401, which may raise it,
    // and true before other failures.
    const bool signalBefore = status != 401; // another failure can only lower it
    unauthorized().setValue(signalBefore);
    EXPECT_EQ(runAnswered(backend, op, status, R"({"isSuccess":false,"message":"expired"})"), result)
        << op.name << " " << status;
    const bool drops = status == 401 && rule != Rule401::None;
    const bool lowers = status != 401 && (rule == Rule401::DropClear || rule == Rule401::DropClearAlways);
    // For a 500 under DropClear, drops is false and lowers is true, so the signal must end false;
    // under a rule that does not clear, it must stay true. The session stays stored in both cases.
    EXPECT_EQ(unauthorized().value(), drops || (signalBefore && !lowers)) << op.name << " " << status;
    EXPECT_EQ(hasStoredSession(), !drops) << op.name << " " << status;
}

void expectAnswer(TestBackend& backend, LogCapture& logs, const Operation& op, int status, const QByteArray& body,
                  const QString& result)
{
    // Lines left by an earlier operation would otherwise count against this one.
    logs.clear();
    EXPECT_EQ(runAnswered(backend, op, status, body), result) << op.name << " " << body.left(80).toStdString();
    EXPECT_FALSE(logs.contains(QStringLiteral("Error in "))) << op.name << " " << body.left(80).toStdString();
}

void expectSent(const RecordedRequest& sent, const Operation& op, bool jsonContent, bool tenant, const rec::Json& body)
{
    EXPECT_EQ(sent.method, op.method) << op.name;
    EXPECT_EQ(sent.address, op.address) << op.name;
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer tok-SECRET-session")) << op.name;
    EXPECT_EQ(sent.header("Content-Type"), jsonContent ? std::optional<QByteArray>("application/json") : std::nullopt)
        << op.name;
    // An empty value and nullopt differ here: the first is a header sent with nothing in it, the
    // second a header not sent.
    EXPECT_EQ(sent.header("X-Tenant"), tenant ? std::optional<QByteArray>("") : std::nullopt) << op.name;
    EXPECT_FALSE(sent.header("Accept")) << op.name;
    if (body.is_null()) {
        EXPECT_TRUE(sent.body.isEmpty()) << op.name;
    } else {
        SCOPED_TRACE(op.name);
        expectSameJson(sent.json(), body);
    }
}
