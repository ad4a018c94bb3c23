/*
 * Wraps a SQLite connection whose handle has one owner at a time: a move hands it over and leaves
 * null behind. Statements made by prepare() keep the raw handle, while a transaction keeps a
 * reference to the database object, which must therefore stay in place until the transaction ends.
 * The byte methods go past statements: OpenValue opens a single value by its rowid for the length
 * of one call. Failures are mostly thrown as SqliteError, with the message taken from the
 * connection.
 */
#include "app/data/sqlite/sqlite_database.h"

#include "platform/large_pages.h"

#include <QByteArray>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

int openFlags(SqliteDatabase::Mode mode)
{
    switch (mode) {
    case SqliteDatabase::Mode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case SqliteDatabase::Mode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case SqliteDatabase::Mode::ReadWriteCreate:
        break;
    }
    return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

} // namespace

SqliteDatabase SqliteDatabase::open(const QString& path, Mode mode)
{
    sqlite3* db = nullptr;
    const QByteArray utf8Path = path.toUtf8();
    // FULLMUTEX has SQLite serialize the calls on this connection, so that threads sharing it do
    // not enter it at the same time.
    const int code = sqlite3_open_v2(utf8Path.constData(), &db, openFlags(mode) | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and has to be
        // closed: the text is copied first. Without a handle only the code's general text is left.
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close_v2(db);
        throw SqliteError(code, message + " (" + utf8Path.toStdString() + ")", SqliteError::diskFullFor(code, path));
    }
    // From here on errors carry their detail in the higher bits, so a comparison with a basic code
    // must mask the low byte first, as diskFullFor() does.
    sqlite3_extended_result_codes(db, 1);
    return SqliteDatabase(db);
}

SqliteDatabase::~SqliteDatabase()
{
    // With statements still alive, close_v2 puts the real close off until the last is finalized.
    // On the null left by a move it does nothing.
    sqlite3_close_v2(m_db);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

void SqliteDatabase::exec(std::string_view fixedSql)
{
    // sqlite3_exec needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string sql(fixedSql);
    const int code = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        SqliteError::raise(m_db, code);
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) const
{
    return SqliteStatement(m_db, sql);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

namespace {

// One value opened for incremental reading or writing, closed when this goes.
class OpenValue {
public:
    OpenValue(sqlite3* db, const char* table, const char* column, qint64 rowid, bool writing) : m_db(db)
    {
        const int opened = sqlite3_blob_open(db, "main", table, column, rowid, writing ? 1 : 0, &m_blob);
        if (opened != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the handle is closed here.
            sqlite3_blob_close(m_blob);
            SqliteError::raise(db, opened);
        }
    }
    ~OpenValue() { sqlite3_blob_close(m_blob); }
    OpenValue(const OpenValue&) = delete;
    OpenValue& operator=(const OpenValue&) = delete;

    qint64 bytes() const { return sqlite3_blob_bytes(m_blob); }
    void read(char* into, qint64 length, qint64 offset)
    {
        check(sqlite3_blob_read(m_blob, into, int(length), int(offset)));
    }
    void write(const char* from, qint64 length, qint64 offset)
    {
        check(sqlite3_blob_write(m_blob, from, int(length), int(offset)));
    }

private:
    void check(int code)
    {
        if (code != SQLITE_OK)
            SqliteError::raise(m_db, code);
    }

    sqlite3* m_db;
    sqlite3_blob* m_blob = nullptr;
};

} // namespace

QByteArray SqliteDatabase::readValueBytes(const char* table, const char* column, qint64 rowid) const
{
    OpenValue value(m_db, table, column, rowid, false);
    // Left unfilled, since the read below overwrites every byte or throws.
    QByteArray bytes(value.bytes(), Qt::Uninitialized);
    platform::preferLargePages(bytes.data(), size_t(bytes.size()));
    value.read(bytes.data(), bytes.size(), 0);
    return bytes;
}

qint64 SqliteDatabase::valueBytes(const char* table, const char* column, qint64 rowid) const
{
    return OpenValue(m_db, table, column, rowid, false).bytes();
}

QByteArray SqliteDatabase::readValueBytes(const char* table, const char* column, qint64 rowid, qint64 offset, qint64 length) const
{
    OpenValue value(m_db, table, column, rowid, false);
    const qint64 size = value.bytes();
    // Both ends are clamped to the value: of 10 bytes, offset 8 and length 5 read the last 2, and
    // offset 12 gives an empty array instead of an error.
    const qint64 from = std::clamp<qint64>(offset, 0, size);
    QByteArray bytes(qsizetype(std::clamp<qint64>(length, 0, size - from)), Qt::Uninitialized);
    value.read(bytes.data(), bytes.size(), from);
    return bytes;
}

void SqliteDatabase::writeValueBytes(const char* table, const char* column, qint64 rowid, qint64 offset, const char* data, qint64 length)
{
    // The temporary closes the value at the end of this statement. A range that runs past the
    // value's end is refused by SQLite and thrown, as this kind of write cannot lengthen it.
    OpenValue(m_db, table, column, rowid, true).write(data, length, offset);
}

int SqliteDatabase::userVersion()
{
    SqliteStatement statement = prepare("PRAGMA user_version");
    return statement.step() ? int(statement.columnInt(0)) : 0;
}

void SqliteDatabase::setUserVersion(int version)
{
    // PRAGMA takes no bound arguments; the value is an integer of this program, never outside text.
    exec("PRAGMA user_version = " + std::to_string(version));
}

void SqliteDatabase::restoreFrom(SqliteDatabase& source)
{
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    // SQLite leaves a backup's error in the destination connection, so it is read from m_db and
    // not from the source.
    if (!backup)
        SqliteError::raise(m_db, sqlite3_errcode(m_db));
    sqlite3_backup_step(backup, -1);
    const int code = sqlite3_backup_finish(backup);
    if (code != SQLITE_OK)
        SqliteError::raise(m_db, code);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock now, so a busy database fails here and not at a later write.
    // Transactions do not nest: a second one on the same connection throws.
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    // Calls SQLite directly because exec() throws, which a destructor must not do; a failed
    // rollback is ignored.
    if (m_open)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    // The flag is cleared only after COMMIT succeeded: if it throws, the destructor still rolls
    // back.
    m_db.exec("COMMIT");
    m_open = false;
}
