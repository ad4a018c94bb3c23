#include "support/endpoint_table.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <stdexcept>

const EndpointCase& caseNamed(const std::vector<EndpointCase>& all, const char* name)
{
    for (const EndpointCase& op : all)
        if (qstrcmp(op.name, name) == 0)
            return op;
    throw std::invalid_argument(name);
}

void expectSends(TestBackend& backend, const EndpointCase& op, const ExpectedRequest& expected)
{
    backend.on(op.method, op.address).reply(500, "{}");
    op.run();
    const RecordedRequest& sent = backend.lastRequest();
    EXPECT_EQ(sent.method, op.method) << op.name;
    EXPECT_EQ(sent.address, op.address) << op.name;
    for (const auto& [header, value] : expected.headers)
        EXPECT_EQ(sent.header(header), value) << op.name << " " << header.toStdString();
    for (const QByteArray& header : expected.notSent)
        EXPECT_FALSE(sent.header(header)) << op.name << " " << header.toStdString();
    if (expected.bodyKeys.empty()) {
        EXPECT_TRUE(sent.body.isEmpty()) << op.name;
        return;
    }
    std::vector<std::string> keys;
    const nlohmann::ordered_json body = sent.json();
    for (const auto& item : body.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, expected.bodyKeys) << op.name;
}

void expectResults(TestBackend& backend, LogCapture& logs, const std::vector<EndpointCase>& all,
                   const std::vector<ReplyCase>& cases)
{
    for (const ReplyCase& c : cases) {
        const EndpointCase& op = caseNamed(all, c.name);
        backend.on(op.method, op.address).reply(c.status, c.body);
        logs.clear();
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
        for (const QString& line : c.lines)
            EXPECT_TRUE(logs.lines().contains(line)) << c.name << " " << c.status << ": " << line.toStdString() << "\n"
                                                     << logs.all().toStdString();
    }
}

void expectFailureReplies(TestBackend& backend, const EndpointCase& op, Rule401 rule, const QString& failureResult,
                          const QByteArray& body)
{
    for (const int status : {401, 500}) {
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral(R"({"isSuccess":true})")));
        const bool signalBefore = status == 500; // a 500 can only lower it
        unauthorized().setValue(signalBefore);
        backend.on(op.method, op.address).reply(status, body);
        EXPECT_EQ(op.run(), failureResult) << op.name << " " << status;
        const bool drops = status == 401 && rule != Rule401::None;
        const bool lowers = status == 500 && (rule == Rule401::DropClear || rule == Rule401::DropClearAlways);
        EXPECT_EQ(unauthorized().value(), drops || (signalBefore && !lowers)) << op.name << " " << status;
        const bool stored = QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
        EXPECT_EQ(stored, !drops) << op.name << " " << status;
    }
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString describe(const std::optional<bool>& value)
{
    return value ? describe(*value) : QStringLiteral("nothing");
}

QString describe(const std::optional<rec::Json>& value)
{
    return value ? rec::dump(*value) : QStringLiteral("nothing");
}
