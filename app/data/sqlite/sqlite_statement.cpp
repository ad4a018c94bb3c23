/*
 * Runs prepared statements and turns SQLite's result codes into SqliteError. A statement is
 * compiled once, then goes round a cycle: bind the arguments, step() through the rows, read the
 * columns of the current row, restart() before the next use. Errors pass through
 * SqliteError::raise(), which also decides whether a full disk was the cause, so that isDiskFull()
 * can tell callers later from the exception alone.
 */
#include "app/data/sqlite/sqlite_statement.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <utility>

SqliteError::SqliteError(int code, const std::string& message, bool diskFull)
    : std::runtime_error(message)
    , m_code(code)
    , m_diskFull(diskFull)
{
}

void SqliteError::raise(sqlite3* db, int code)
{
    // The file name lets diskFullFor() look at the right disk; a database in memory has none, and
    // then only the code counts.
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    throw SqliteError(code, std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                      diskFullFor(code, file ? QString::fromUtf8(file) : QString()));
}

bool SqliteError::diskFullFor(int code, const QString& path)
{
    // The low byte is the basic code: the extended I/O error 4874 (SQLITE_IOERR_SHMSIZE) masks to
    // 10, SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_FULL)
        return true;
    // A write that found no room may also come back as an I/O error (the shared-memory file of
    // the write-ahead log, for one): the disk then tells. Under a megabyte free counts as full.
    constexpr qint64 kNoRoom = 1 << 20;
    if ((code & 0xff) != SQLITE_IOERR || path.isEmpty())
        return false;
    // The folder is asked about, not the file, which may not exist yet.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNoRoom;
}

bool isDiskFull(const std::exception& error)
{
    const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
    return sqlite && sqlite->isDiskFull();
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    // The length is passed, so the view needs no terminating zero. PERSISTENT tells SQLite that
    // the statement will be kept and reused.
    const int code = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                                        nullptr);
    if (code != SQLITE_OK) {
        // Finalized here because the destructor does not run after a throwing constructor.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        SqliteError::raise(db, code);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement& SqliteStatement::restart()
{
    // The result of reset repeats the last step's error, which was already reported.
    sqlite3_reset(m_statement);
    // Reset alone keeps the old arguments. Cleared, a parameter not bound again reads as NULL, and
    // no pointer given to bindKept() stays behind.
    sqlite3_clear_bindings(m_statement);
    return *this;
}

// Parameters count from 1. Binding is refused, and throws, once stepping has begun and until
// restart().
SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    const int code = sqlite3_bind_int64(m_statement, index, value);
    if (code != SQLITE_OK)
        SqliteError::raise(m_db, code);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& utf8Text)
{
    return bindText(index, utf8Text, true);
}

// SQLite keeps only the pointer: the bytes must stay alive and unchanged until the parameter is
// bound again, restart() is called or the statement goes.
SqliteStatement& SqliteStatement::bindKept(int index, const QByteArray& utf8Text)
{
    return bindText(index, utf8Text, false);
}

SqliteStatement& SqliteStatement::bindText(int index, const QByteArray& utf8Text, bool copied)
{
    // An empty or null array binds as empty text, not as SQL NULL, since constData() is never a
    // null pointer.
    const int code = sqlite3_bind_text64(m_statement, index, utf8Text.constData(), sqlite3_uint64(utf8Text.size()),
                                         copied ? SQLITE_TRANSIENT : SQLITE_STATIC, SQLITE_UTF8);
    if (code != SQLITE_OK)
        SqliteError::raise(m_db, code);
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // raise() always throws, so no return follows.
    SqliteError::raise(m_db, code);
}

void SqliteStatement::run()
{
    // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
    while (step()) {
    }
}

// To be asked before the column is read as another type: the conversion may change what SQLite
// reports.
bool SqliteStatement::columnIsText(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// NULL reads as 0, so columnIsNull() is needed to tell the two apart.
qint64 SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray SqliteStatement::columnText(int column) const
{
    // The text is fetched before its length, as fetching may convert the value and change its
    // size. The bytes are copied because SQLite's pointer does not outlast the next step; NULL
    // gives a null array.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArray(text, sqlite3_column_bytes(m_statement, column));
}

