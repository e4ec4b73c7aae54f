/*
 * Runs one SQLite statement directly on the connection that Qt's SQLite driver exposes as its
 * handle, and reports failures as QSqlError values shaped like Qt's own. prepare must succeed
 * before run. run binds, steps to the end and resets on every call. finish only resets, while
 * release finalizes and forgets the connection.
 */
#include "driver/SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(const char* driverText)
{
    const QString databaseText =
        m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection)) : QStringLiteral("no SQLite connection");
    // SQLite's result code as the native code, as Qt's own driver gives it.
    const QString code = m_connection ? QString::number(sqlite3_errcode(m_connection)) : QString();
    m_error = QSqlError(QString::fromLatin1(driverText), databaseText, QSqlError::StatementError, code);
}

bool SqliteStatement::prepare(const QSqlDatabase& database, const char* text)
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    const QSqlDriver* driver = database.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    // Only a handle whose type name is sqlite3* is read as a connection; any other driver, or
    // none, fails here.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) {
        fail("Unable to execute statement");
        return false;
    }
    m_connection = *static_cast<sqlite3* const*>(handle.data());
    if (!m_connection || sqlite3_prepare_v2(m_connection, text, -1, &m_statement, nullptr) != SQLITE_OK) {
        // Whatever prepare_v2 left is finalized and cleared, so prepared() reports false after any
        // failure.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail("Unable to execute statement");
        return false;
    }
    return true;
}

bool SqliteStatement::run(const std::int64_t* values, int count)
{
    if (!m_statement) {
        fail("Unable to execute statement");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Reset does not clear bindings, so each run must bind every position the statement has.
        if (sqlite3_bind_int64(m_statement, i + 1, values[i]) != SQLITE_OK) {
            fail("Unable to bind parameters");
            sqlite3_reset(m_statement);
            return false;
        }
    }
    int result;
    // Result rows are stepped over and dropped; only SQLITE_DONE counts as success.
    while ((result = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    if (result != SQLITE_DONE) {
        fail("Unable to fetch row");
        sqlite3_reset(m_statement);
        return false;
    }
    sqlite3_reset(m_statement);
    return true;
}

void SqliteStatement::release()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
}

void SqliteStatement::finish()
{
    // A statement that was never prepared, or was released, is left alone.
    if (m_statement)
        sqlite3_reset(m_statement);
}
