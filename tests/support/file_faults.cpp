/*
 * Makes this process's writes fail as on a full disk, and reruns a test without root's rights.
 * FullDisk stacks two faults: its FileSizeLimit member takes hold first, then SQLite's write calls
 * are swapped, and they are undone in the opposite order. Both change state of the whole process,
 * so overlapping FullDisk objects are not independent: the first one destroyed gives SQLite its
 * own writes back.
 */
#include "support/file_faults.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace {

// The writes of SQLite's unix file system layer: each of them finds the disk full.
ssize_t noRoomWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

ssize_t noRoomPositionedWrite(int, const void*, size_t, off_t)
{
    errno = ENOSPC;
    return -1;
}

constexpr const char* kWrites[] = {"write", "pwrite", "pwrite64"};

void setSqliteWrites(bool full)
{
    sqlite3_vfs* files = sqlite3_vfs_find(nullptr);
    if (!files || !files->xSetSystemCall || !files->xGetSystemCall)
        return;
    for (const char* name : kWrites) {
        if (!files->xGetSystemCall(files, name))
            continue; // not used by this build of SQLite
        sqlite3_syscall_ptr replacement = nullptr; // nullptr: SQLite's own again
        if (full)
            replacement = std::string_view(name) == "write" ? reinterpret_cast<sqlite3_syscall_ptr>(&noRoomWrite)
                                                            : reinterpret_cast<sqlite3_syscall_ptr>(&noRoomPositionedWrite);
        files->xSetSystemCall(files, name, replacement);
    }
}

constexpr const char* kChildFolderVariable = "MERCHANT_ORDINARY_USER_FOLDER";
constexpr uid_t kNobody = 65534;

// Entries inside the folder go through lchown, which changes a link itself and not its target, so
// a link cannot hand over a file elsewhere. A failure is printed and the rest still goes on.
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
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
}

// The limit goes back before the signal handler does: the other way round, a write in between
// could still raise SIGXFSZ and end the process.
FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

FullDisk::FullDisk()
{
    setSqliteWrites(true);
}

FullDisk::~FullDisk()
{
    setSqliteWrites(false);
}

int fileMode(const QString& path)
{
    struct stat info {};
    // The mask strips the file type and keeps the permission bits with the set-ID and sticky bits:
    // 0100600 gives 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The child learns its role from the environment variable that ordinaryUserChildFolder() reads. A
// test that reruns itself must check that first, or each child would start another.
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
        // Runs in the child before the test program is loaded. Groups must go before the user,
        // because after setuid the process may no longer change them; if a step fails the child
        // exits, so the test does not run as root.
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
