#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A failing SQLite call: the SQLite result code and its message. The message never holds a
// bound value, only what SQLite reports about the statement or the file.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message, bool diskFull = false);
    // Throws the error that the connection reports for `code` (a null connection: the code's text).
    [[noreturn]] static void raise(sqlite3* db, int code);
    // Whether a failure of `code` on the file at `path` is the disk having no room left: SQLite
    // said so, or its write failed and the file's disk has (next to) nothing left.
    static bool diskFullFor(int code, const QString& path);
    int code() const { return m_code; }
    // The file found no room left on its disk.
    bool isDiskFull() const { return m_diskFull; }

private:
    int m_code;
    bool m_diskFull;
};

// Whether `error` is a database's write that found no room left on the disk (see SqliteError).
bool isDiskFull(const std::exception& error);

// One prepared statement. Values always travel as bound arguments (?1, ?2, ...), never inside
// the SQL text. Move-only; finalised when it goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Makes the statement ready for a new run: the previous run is reset and every binding cleared.
    SqliteStatement& restart();
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bind(int index, const QByteArray& utf8Text);
    // The same without a copy: `utf8Text` must stay as it is until the statement is restarted or
    // goes (a cache's text of megabytes is not copied to be compared and written).
    SqliteStatement& bindKept(int index, const QByteArray& utf8Text);

    // Runs one step: true when a row is ready to be read, false when the statement is done.
    bool step();
    // Runs the statement to its end (for statements that return no rows).
    void run();

    bool columnIsText(int column) const;
    bool columnIsNull(int column) const;
    qint64 columnInt(int column) const;
    QByteArray columnText(int column) const;

private:
    SqliteStatement& bindText(int index, const QByteArray& utf8Text, bool copied);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
