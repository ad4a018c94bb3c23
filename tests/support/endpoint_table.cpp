/*
 * Runs table rows against the test backend and checks what was sent, returned, logged and done to
 * the session. The checks share one pattern: route the operation's address to a reply, run the
 * operation, then compare. The signal `unauthorized` is shared by the whole process, so the checks
 * that look at it first set it to the value that would expose a wrong change. The fixture's
 * methods look a row up by name and pass it to the free functions.
 */
#include "support/endpoint_table.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Answers the case's address with a failure, runs it and checks its verb, address and headers;
// gives the request it sent.
const RecordedRequest& sendChecked(TestBackend& backend, const EndpointCase& op, const HeaderValues& headers,
                                   const std::vector<QByteArray>& notSent)
{
    // The route must be set before the run. The request returned is read by the callers before
    // another operation runs.
    backend.on(op.method, op.address).reply(500, "{}");
    op.run();
    const RecordedRequest& sent = backend.lastRequest();
    EXPECT_EQ(sent.method, op.method) << op.name;
    EXPECT_EQ(sent.address, op.address) << op.name;
    for (const auto& [header, value] : headers)
        EXPECT_EQ(sent.header(header), value) << op.name << " " << header.toStdString();
    for (const QByteArray& header : notSent)
        EXPECT_FALSE(sent.header(header)) << op.name << " " << header.toStdString();
    return sent;
}

} // namespace

const EndpointCase& caseNamed(const std::vector<EndpointCase>& all, const char* name)
{
    // Compares the texts, not the pointers, and the first match wins. The result refers into
    // `all`, so the vector must outlive it.
    for (const EndpointCase& op : all)
        if (qstrcmp(op.name, name) == 0)
            return op;
    throw std::invalid_argument(name);
}

void expectSends(TestBackend& backend, const EndpointCase& op, const ExpectedRequestShape& expected)
{
    const RecordedRequest& sent = sendChecked(backend, op, expected.headers, expected.notSent);
    // No keys means no body at all: a sent "{}" fails here. Returning early also keeps an empty
    // body from being parsed as JSON.
    if (expected.bodyKeys.empty()) {
        EXPECT_TRUE(sent.body.isEmpty()) << op.name;
        return;
    }
    std::vector<std::string> keys;
    // The ordered type keeps the keys as sent; the plain json type would sort them, and the order
    // could not be checked.
    const nlohmann::ordered_json body = sent.json();
    for (const auto& item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, expected.bodyKeys) << op.name;
}

void expectSends(TestBackend& backend, const EndpointCase& op, const ExpectedRequest& expected)
{
    const std::pair<unsigned, std::pair<QByteArray, QByteArray>> sets[] = {
        {Header::Bearer, {"Authorization", "Bearer tok-SECRET-session"}},
        {Header::JsonContent, {"Content-Type", "application/json"}},
        {Header::AcceptJson, {"Accept", "application/json"}},
        {Header::Tenant, {"X-Tenant", ""}},
    };
    HeaderValues headers;
    std::vector<QByteArray> notSent;
    // Each header lands in exactly one list, so one not asked for must be absent. Bearer with
    // AcceptJson, for example, expects Authorization and Accept, and forbids Content-Type and
    // X-Tenant.
    for (const auto& [set, header] : sets) {
        if (expected.headers & set)
            headers.push_back(header);
        else
            notSent.push_back(header.first);
    }
    const RecordedRequest& sent = sendChecked(backend, op, headers, notSent);
    // The whole text is compared, so key order and spacing count as well.
    EXPECT_EQ(QString::fromUtf8(sent.body), QString::fromUtf8(expected.body)) << op.name;
}

void expectResults(TestBackend& backend, LogCapture& logs, const std::vector<EndpointCase>& all,
                   const std::vector<ReplyCase>& cases)
{
    for (const ReplyCase& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        backend.on(op.method, op.address).reply(c.status, c.body);
        // Cleared for each case, so a line logged by an earlier one can neither satisfy nor fail
        // this one.
        logs.clear();
        // Raised beforehand, so an operation that wrongly lowers the signal is caught by the last
        // check.
        unauthorized().setValue(true);
        EXPECT_EQ(op.run(), QString::fromUtf8(c.result)) << c.name << " " << c.status << " " << c.body.toStdString();
        if (c.line)
            EXPECT_TRUE(logs.contains(QString::fromUtf8(c.line))) << c.name << ": " << logs.all().toStdString();
        else
            EXPECT_FALSE(logs.contains(QStringLiteral("Error in"))) << c.name << ": " << logs.all().toStdString();
        EXPECT_TRUE(unauthorized().value()) << c.name << " " << c.status;
    }
}

void expectLogLines(TestBackend& backend, LogCapture& logs, const std::vector<EndpointCase>& all,
                    const std::vector<TraceCase>& cases)
{
    for (const TraceCase& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        backend.on(op.method, op.address).reply(c.status, c.body);
        logs.clear();
        op.run();
        // Here a captured line must equal the expected one in full, while expectResults() accepts
        // a part of one. Neither the order of the lines nor extra ones matter.
        for (const QString& line : c.lines)
            EXPECT_TRUE(logs.lines().contains(line)) << c.name << " " << c.status << ": " << line.toStdString() << "\n"
                                                     << logs.all().toStdString();
    }
}

void expectFailureRule(TestBackend& backend, const EndpointCase& op, int status, Rule401 rule,
                       const QString& failureResult, const QByteArray& body)
{
    SCOPED_TRACE(std::string(op.name) + " " + std::to_string(status));
    const bool signalBefore = status != 401; // another failure can only lower it
    // Starts at the opposite of what the rule may set: lowered before a 401, so that raising it
    // shows, and raised before another status, so that lowering it shows.
    unauthorized().setValue(signalBefore);
    backend.on(op.method, op.address).reply(status, body);
    EXPECT_EQ(op.run(), failureResult);
    // With DropClear, a 401 must leave the signal raised and the stored session gone, while a 500
    // must leave the signal lowered and the session kept. With None, a 401 leaves the signal
    // lowered and a 500 leaves it raised, both keeping the session.
    const bool drops = status == 401 && rule != Rule401::None;
    const bool lowers = status != 401 && (rule == Rule401::DropClear || rule == Rule401::DropClearAlways);
    EXPECT_EQ(unauthorized().value(), drops || (signalBefore && !lowers));
    // Needs a session stored by the caller beforehand: with none, the case that expects it to be
    // kept would fail.
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid(), !drops);
}

void expectFailureReplies(TestBackend& backend, const EndpointCase& op, Rule401 rule, const QString& failureResult,
                          const QByteArray& body)
{
    for (const int status : {401, 500}) {
        // Stored in each round, because the 401 may have dropped it and the 500 round expects to
        // find it.
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"isSuccess":true})")));
        expectFailureRule(backend, op, status, rule, failureResult, body);
    }
}

void EndpointTableTest::SetUp()
{
    // The base comes first: it resets the process-wide session and would wipe out an earlier
    // sign-in.
    BackendTest::SetUp();
    signIn();
}

QString EndpointTableTest::answer(const char* name, int status, const QByteArray& body, const QByteArray& contentType)
{
    const EndpointCase& op = operation(name);
    backend->on(op.method, op.address).reply(status, body, contentType);
    return op.run();
}

void EndpointTableTest::expectSends(const std::vector<ExpectedRequest>& requests)
{
    // The leading :: is needed, since inside the class this method's own name hides the free
    // functions.
    for (const ExpectedRequest& request : requests)
        ::expectSends(*backend, operation(request.name), request);
}

void EndpointTableTest::expectFailureReply(const char* name, int status, Rule401 rule, const QString& result)
{
    // Sets both the stored session and the one in memory, as an earlier reply in the same test may
    // have ended them.
    QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"token":"tok-SECRET-session"})")));
    signIn();
    expectFailureRule(*backend, operation(name), status, rule, result, R"({"isSuccess":false,"message":"expired"})");
}
