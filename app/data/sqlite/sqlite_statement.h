#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A failing SQLite call: the SQLite result code, the system's error number behind it (0: none)
// and its message. The message never holds a bound value, only what SQLite reports about the
// statement or the file.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message, int systemError = 0);
    // Throws the error that the connection reports for `code` (a null connection: the code's text).
    [[noreturn]] static void raise(sqlite3* db, int code);
    int code() const { return m_code; }
    int systemError() const { return m_systemError; }
    // The file found no room left: the disk, the user's quota or the largest file allowed is full.
    bool isDiskFull() const;

private:
    int m_code;
    int m_systemError;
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

    // Runs one step: true when a row is ready to be read, false when the statement is done.
    bool step();
    // Runs the statement to its end (for statements that return no rows).
    void run();

    bool columnIsText(int column) const;
    bool columnIsNull(int column) const;
    qint64 columnInt(int column) const;
    QByteArray columnText(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};
