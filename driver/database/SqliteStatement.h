#pragma once
// One statement prepared on the SQLite connection behind a Qt database
// connection (its driver's handle), run many times with integers bound
// afresh each time. The statements that run once per row (the row insert,
// the reads of stored keys, the merge's row select and insert) cost more in
// Qt's SQL binding than in SQLite itself, so they go straight to SQLite.
// The connections, the transaction and every other statement stay Qt's.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <cstdint>
#include <initializer_list>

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
    // The same with `texts` first (positions 1 to their count, each bound as
    // Qt binds a text: its UTF-16, a null text as NULL), then the values.
    bool run(std::initializer_list<const QString*> texts, const std::int64_t* values, int count);
    // The row id of the connection's last successful insert.
    std::int64_t lastInsertRowId() const;
    // Binds the values to the positions 1, 2, ... and starts the statement;
    // its rows are then read with next(). False (error() says why) when a
    // value does not bind.
    bool start(const std::int64_t* values, int count);
    // Steps to the next row: true with a row at hand, false at the end or on
    // a failure (failed() then, error() says why). Either way the statement
    // is reset at its end.
    bool next();
    bool failed() const { return m_failed; }
    // The integer in a column of the row at hand; nothing when the column
    // holds no integer (null, text, real or blob).
    bool integerAt(int column, std::int64_t& value) const;
    // The column's value of the row at hand as a 32-bit integer, converted as
    // Qt's SQL layer converts the value it hands over (QVariant::toInt): an
    // integer cut to its low 32 bits, a real rounded, a text or blob of
    // decimal digits read as its number, anything else 0.
    std::int32_t qtIntAt(int column) const;
    // True when the statement's named parameters are `names`, in this
    // order (positions 1, 2, ...).
    bool hasParameters(std::initializer_list<const char*> names) const;
    // Resets the statement, so that it holds no lock or open read.
    void finish();
    // Finalizes the statement (the connection cannot close while it lives).
    void release();
    // The last failure: SQLite's text as the database text and a text of
    // ours as the driver text.
    const QSqlError& error() const { return m_error; }

private:
    void fail(const char* driverText);

    bool bind(const std::int64_t* values, int count, int first = 1);
    bool step();

    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
    QSqlError m_error;
};
