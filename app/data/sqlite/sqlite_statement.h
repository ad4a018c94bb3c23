#pragma once

#include <QByteArray>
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
    SqliteError(int code, const std::string& message);
    // Throws the error that the connection reports for `code` (a null connection: the code's text).
    [[noreturn]] static void raise(sqlite3* db, int code);
    int code() const { return m_code; }

private:
    int m_code;
};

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
