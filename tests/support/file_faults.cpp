#include "support/file_faults.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr const char* kChildFolderVariable = "MERCHANT_ORDINARY_USER_FOLDER";
constexpr uid_t kNobody = 65534;

void handOver(const QString& folder)
{
    if (::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) != 0)
        std::perror("chown");
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody) != 0)
            std::perror("lchown");
}

} // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

int fileMode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

int runTestAsOrdinaryUser(const QString& testName, const QString& folder)
{
    const bool root = ::geteuid() == 0;
    if (root)
        handOver(folder);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (root) {
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(126);
        });
    }
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForFinished(120000))
        child.kill();
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (code != 0)
        std::fprintf(stderr, "%s\n", child.readAll().constData());
    return code;
}

QString ordinaryUserChildFolder()
{
    return qEnvironmentVariable(kChildFolderVariable);
}
