#pragma once

#include "app/data/sqlite/sqlite_statement.h"

#include <QString>

#include <string_view>

struct sqlite3;

// One SQLite connection, closed when it goes. Move-only. Values reach SQL only through the bound
// arguments of prepared statements; exec() is for fixed statements that hold no outside input.
class SqliteDatabase {
public:
    enum class Mode {
        ReadOnly,     // the file must exist; nothing is written
        ReadWrite,    // the file must exist
        ReadWriteCreate,
    };

    // Throws SqliteError when the file cannot be opened in that mode.
    static SqliteDatabase open(const QString& path, Mode mode);

    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void exec(std::string_view fixedSql);
    SqliteStatement prepare(std::string_view sql) const;
    qint64 lastInsertRowId() const;
    // The bytes of one text or blob value (`column` of the row `rowid` of `table`, names of this
    // program only) read straight into one buffer: a value of megabytes is not first put
    // together by SQLite, then copied.
    QByteArray readValueBytes(const char* table, const char* column, qint64 rowid) const;
    // The length in bytes of such a value, without reading it.
    qint64 valueBytes(const char* table, const char* column, qint64 rowid) const;
    // The bytes `offset` ... `offset + length - 1` of such a value (fewer when it is shorter).
    QByteArray readValueBytes(const char* table, const char* column, qint64 rowid, qint64 offset, qint64 length) const;
    // Writes `data` into such a value at `offset`, in place: the value keeps its length (made with
    // zeroblob(n) for a content written in pieces, without ever being whole in memory).
    void writeValueBytes(const char* table, const char* column, qint64 rowid, qint64 offset, const char* data, qint64 length);

    int userVersion();
    void setUserVersion(int version);

    // Copies the whole content of `source` into this database, replacing what it holds.
    void restoreFrom(SqliteDatabase& source);

    sqlite3* handle() const { return m_db; }

private:
    explicit SqliteDatabase(sqlite3* db) : m_db(db) {}

    sqlite3* m_db = nullptr;
};

// A write transaction (BEGIN IMMEDIATE) that is undone as a whole unless commit() is reached.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_open = true;
};
