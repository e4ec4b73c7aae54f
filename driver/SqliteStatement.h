#pragma once
// One statement prepared on the SQLite connection behind a Qt database
// connection (its driver's handle), run many times with integers bound
// afresh each time. The baseline's row insert runs once per diagnostic:
// binding through Qt's SQL layer costs more than SQLite's own insert, so that
// statement goes straight to SQLite. The connection, its transaction and
// every other statement stay Qt's.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    SqliteStatement() = default;
    // Finalizes the statement.
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Prepares `text` on the connection's SQLite handle. False (error()
    // says why) when the connection has no SQLite handle or the text does
    // not prepare.
    bool prepare(const QSqlDatabase& database, const char* text);
    bool prepared() const { return m_statement != nullptr; }
    // Binds the values to the positions 1, 2, ..., runs the statement to its
    // end and resets it. False (error() says why) on any failure.
    bool run(const std::int64_t* values, int count);
    // Resets the statement, so that it holds no lock or open read.
    void finish();
    // Finalizes the statement (the connection cannot close while it lives).
    void release();
    // The last failure: SQLite's text as the database text and a text of
    // ours as the driver text.
    const QSqlError& error() const { return m_error; }

private:
    void fail(const char* driverText);

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QSqlError m_error;
};
