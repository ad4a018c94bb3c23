/*
 * Pipes a PDF held in memory through the poppler command-line tools and turns their output into
 * text, a page count, a page size or preview images. These all go through run(), which gives
 * nothing when a tool cannot start, overruns its wait or ends with an error; the three readers
 * turn that into their own failure value. outOfOrder() needs no tool and works on any text.
 */
#include "support/pdf_tools.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdf_tools {
namespace {

// Applies to the start and to the finish separately, so one call may block for up to two minutes.
constexpr int kWaitMs = 60000;

// Runs a poppler tool with the PDF on standard input; its standard output, or nothing.
std::optional<QByteArray> run(const QString& program, QStringList arguments, const QByteArray& pdf)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kWaitMs))
        return std::nullopt;
    process.write(pdf);
    // The tool reads standard input up to its end, so without this it would keep waiting for more
    // and never finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QString previewFolder()
{
    const QString build = qEnvironmentVariable("MERCHANT_TEST_BINARY_DIR", QDir::currentPath());
    const QString folder = QDir(build).filePath(QStringLiteral("previews"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QString text(const QByteArray& pdf)
{
    // The first dash reads the PDF from standard input, the second sends the text to standard
    // output.
    const auto out = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")}, pdf);
    if (!out)
        return QStringLiteral("<pdftotext failed>");
    static const QRegularExpression kBlanks(QStringLiteral("[ \\t]+"));
    // NFKC also turns no-break spaces into plain ones, so it has to come before the replacement,
    // which matches only blanks and tabs. Line breaks are kept.
    return QString::fromUtf8(*out).normalized(QString::NormalizationForm_KC).replace(kBlanks, QStringLiteral(" "));
}

int pageCount(const QByteArray& pdf)
{
    const auto out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-")}, pdf);
    if (!out)
        return 0;
    // The multiline option lets ^ match at each line start, as the count stands in the midst of
    // other lines.
    static const QRegularExpression kPages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = kPages.match(QString::fromUtf8(*out));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString pageSize(const QByteArray& pdf)
{
    const auto out = run(QStringLiteral("pdfinfo"), {QStringLiteral("-")}, pdf);
    if (!out)
        return {};
    static const QRegularExpression kSize(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption);
    const auto match = kSize.match(QString::fromUtf8(*out));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QStringList writePreview(const QByteArray& pdf, const QString& name)
{
    QDir folder(previewFolder());
    // Old pages go first: if a document shrinks from three pages to two, the third picture would
    // still be listed below.
    for (const QString& old : folder.entryList({name + QStringLiteral("-*.png")}))
        folder.remove(old);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-"),
                                     folder.filePath(name)},
        pdf);
    // The files are listed, not named in advance, because pdftoppm pads the page number by the
    // page count (-1 or -01). After a failed run the list is empty.
    QStringList written;
    for (const QString& file : folder.entryList({name + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        written << folder.filePath(file);
    return written;
}

std::string outOfOrder(const QString& text, const QStringList& expectedInOrder)
{
    qsizetype from = 0;
    for (const QString& expected : expectedInOrder) {
        const qsizetype at = text.indexOf(expected, from);
        if (at < 0) {
            return (text.contains(expected) ? QStringLiteral("\"%1\" stands before the text that precedes it").arg(expected)
                                            : QStringLiteral("\"%1\" is missing").arg(expected))
                .toStdString();
        }
        // The next search starts behind this match, so a text listed twice must occur twice. For
        // "a b" and the list a, b, a, the last search starts at 3 and fails, and the message says
        // that "a" stands before its predecessor.
        from = at + expected.size();
    }
    return {};
}

} // namespace pdf_tools
