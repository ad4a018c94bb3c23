/*
 * Runs backend operations from a table by name and checks both directions: what each one sends and
 * how each one reads a reply. Both checks look a row up by name, give its address a canned reply,
 * run the row's call and take the result as text. The session is signed in after the base
 * fixture's own set-up.
 */
#include "support/endpoint_table_test.h"

#include "app/data/local_storage.h"
#include "app/data/requests/request_frame.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

void EndpointTableTest::SetUp()
{
    BackendTest::SetUp();
    signIn();
}

const EndpointCall& EndpointTableTest::operation(const char* name) const
{
    // Names are compared by their characters, not by pointer, and the first row wins when two
    // share a name.
    for (const EndpointCall& call : m_calls)
        if (qstrcmp(call.name, name) == 0)
            return call;
    throw std::invalid_argument(name);
}

QString EndpointTableTest::answer(const char* name, int status, const QByteArray& body, const QByteArray& contentType)
{
    const EndpointCall& call = operation(name);
    backend->on(call.method, call.address).reply(status, body, contentType);
    return call.call();
}

void EndpointTableTest::expectSends(const std::vector<ExpectedRequest>& requests)
{
    for (const ExpectedRequest& request : requests) {
        SCOPED_TRACE(request.name);
        const EndpointCall& call = operation(request.name);
        // Only the request matters here, so the result text of this failure reply is ignored.
        answer(request.name, 500, "{}");
        const RecordedRequest& sent = backend->lastRequest();
        EXPECT_EQ(sent.method, call.method);
        EXPECT_EQ(sent.address, call.address);
        // A header set the row does not list is expected as nullopt, so a header sent without
        // being listed fails just as a missing one does.
        const auto expected = [&request](unsigned set, const char* value) {
            return (request.headers & set) ? std::optional<QByteArray>(value) : std::nullopt;
        };
        EXPECT_EQ(sent.header("Authorization"), expected(Header::Bearer, "Bearer tok-SECRET-session"));
        EXPECT_EQ(sent.header("Content-Type"), expected(Header::JsonContent, "application/json"));
        EXPECT_EQ(sent.header("Accept"), expected(Header::AcceptJson, "application/json"));
        EXPECT_EQ(sent.header("X-Tenant"), expected(Header::Tenant, ""));
        EXPECT_EQ(QString::fromUtf8(sent.body), QString::fromUtf8(request.body));
    }
}

void EndpointTableTest::expectFailureReply(const char* name, int status, Rule401 rule, const QString& result)
{
    SCOPED_TRACE(std::string(name) + " " + std::to_string(status));
    // Stored anew on each call, since a 401 checked earlier in the same test may have dropped the
    // session.
    QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"tok-SECRET-session"})")));
    signIn();
    const bool signalBefore = status != 401; // another failure can only lower it
    unauthorized().setValue(signalBefore);
    EXPECT_EQ(answer(name, status, R"({"isSuccess":false,"message":"expired"})"), result);
    // Under DropClear a 401 must take the signal from false to true and a 500 from true to false;
    // under None both leave it as it was set.
    const bool drops = status == 401 && rule != Rule401::None;
    const bool lowers = status != 401 && (rule == Rule401::DropClear || rule == Rule401::DropClearAlways);
    EXPECT_EQ(unauthorized().value(), drops || (signalBefore && !lowers));
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid(), !drops);
}
