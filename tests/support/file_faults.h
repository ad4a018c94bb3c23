#pragma once

#include <QString>

#include <sys/resource.h>

// While it lives, no file of this process may grow beyond `bytes` (the shell's `ulimit -f`):
// writes past it fail with EFBIG, as on a full disk, whoever runs the test. SIGXFSZ is ignored
// meanwhile so that the failing write returns instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// While it lives, the disk has no room left, as far as this process can tell: each write of
// SQLite fails with ENOSPC, as on a full file system (through SQLite's own table of system
// calls), and no other file may grow (FileSizeLimit(0)), whoever runs the test.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    FileSizeLimit m_noGrowth{0};
};

// The permission bits of a file or folder (0600, 0755...), -1 when it does not exist.
int fileMode(const QString& path);

// Runs the test `testName` of this test program again in a child process, where file
// permissions hold as they do for a merchant: when this process runs as root, `folder` and what
// it holds are handed to the user "nobody" and the child becomes that user. Gives the child's
// exit code (0 when the test passed) and prints its output on failure.
int runTestAsOrdinaryUser(const QString& testName, const QString& folder);
// The folder handed to this process when it is such a child, else empty.
QString ordinaryUserChildFolder();
