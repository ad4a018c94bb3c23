// g++ 12 destroys a lambda with captures twice when it is made inside a co_await expression (a
// copied QString, QPointer or std::function is then freed twice, and the program crashes later,
// far from the cause). The code names such lambdas before the co_await; this keeps it so.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The places in text where a co_await expression (up to its ';') holds a lambda with captures.
QStringList capturingLambdasInAwaits(const QString& source)
{
    QString text = source;
    text.replace(QRegularExpression(QStringLiteral("//[^\\n]*")), QString());
    static const QRegularExpression await(QStringLiteral("\\bco_await\\b"));
    static const QRegularExpression lambda(
        QStringLiteral("\\[([^\\[\\]]*[^\\[\\]\\s][^\\[\\]]*)\\]\\s*(\\([^()]*\\))?\\s*(mutable\\s*)?(->\\s*[\\w:<>, ]+\\s*)?\\{"));
    QStringList found;
    for (auto it = await.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        qsizetype end = match.capturedEnd();
        int depth = 0;
        for (; end < text.size(); ++end) {
            const QChar c = text.at(end);
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}')
                --depth;
            else if (c == u';' && depth <= 0)
                break;
        }
        const QString expression = text.mid(match.capturedEnd(), end - match.capturedEnd());
        if (lambda.match(expression).hasMatch())
            found << QStringLiteral("line %1").arg(text.left(match.capturedStart()).count(u'\n') + 1);
    }
    return found;
}

} // namespace

TEST(CoroutineLambdaRule, TheRuleFindsACapturingLambdaInsideAnAwaitAndNothingElse)
{
    EXPECT_EQ(capturingLambdasInAwaits(QStringLiteral("co_await run([self] { return self.isNull(); });")).size(), 1);
    EXPECT_EQ(capturingLambdasInAwaits(QStringLiteral("co_await run(\n  x,\n  [a, &b](int v) -> Task<> {\n return v; });")).size(), 1);
    EXPECT_TRUE(capturingLambdasInAwaits(QStringLiteral("auto f = [self] { return 1; };\nco_await run(f);")).isEmpty());
    EXPECT_TRUE(capturingLambdasInAwaits(QStringLiteral("co_await run([] { return 1; });")).isEmpty());
    EXPECT_TRUE(capturingLambdasInAwaits(QStringLiteral("co_await run(list[0]);")).isEmpty());
}

TEST(CoroutineLambdaRule, NoCapturingLambdaIsMadeInsideACoAwaitExpression)
{
    const QDir root(QStringLiteral(MERCHANT_TEST_DATA_DIR "/../.."));
    int files = 0;
    QStringList offenders;
    for (const char* folder : {"app", "platform", "host", "tests"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.fileName().endsWith(QStringLiteral("coroutine_lambda_rule_test.cpp")) || !file.open(QIODevice::ReadOnly))
                continue;
            ++files;
            for (const QString& place : capturingLambdasInAwaits(QString::fromUtf8(file.readAll())))
                offenders << root.relativeFilePath(file.fileName()) + QStringLiteral(": ") + place;
        }
    }
    EXPECT_GT(files, 100) << "the sources were not found from " << root.absolutePath().toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}
