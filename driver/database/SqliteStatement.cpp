/*
 * Runs one SQLite statement through the C API on the handle that Qt's driver exposes. prepare
 * takes the sqlite3 pointer from that handle. run binds integers (texts first in its second form),
 * steps to the end and resets. start and next read rows one at a time, and integerAt and qtIntAt
 * read columns of the current row. Each failure goes through fail, which stores SQLite's message
 * and result code in a QSqlError.
 */
#include "driver/database/SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <QtGlobal>

#include <climits>
#include <cstdint>
#include <cstring>

SqliteStatement::~SqliteStatement()
{
    // SQLite treats finalizing a null statement as a no-op, so an unprepared statement needs no
    // check.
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
    // Preparing again drops the old statement and forgets the old connection, so a failure leaves
    // nothing from a previous preparation.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_connection = nullptr;
    const QSqlDriver* driver = database.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    // Only a handle whose type is exactly "sqlite3*" is read as that pointer; any other driver
    // fails here.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) {
        fail("Unable to execute statement");
        return false;
    }
    m_connection = *static_cast<sqlite3* const*>(handle.data());
    if (!m_connection || sqlite3_prepare_v2(m_connection, text, -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail("Unable to execute statement");
        return false;
    }
    return true;
}

bool SqliteStatement::bind(const std::int64_t* values, int count, int first)
{
    if (!m_statement) {
        fail("Unable to execute statement");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // SQLite numbers parameters from 1; `first` lets the text overload continue after its
        // texts.
        if (sqlite3_bind_int64(m_statement, first + i, values[i]) != SQLITE_OK) {
            fail("Unable to bind parameters");
            sqlite3_reset(m_statement);
            return false;
        }
    }
    return true;
}

bool SqliteStatement::step()
{
    int result;
    // Rows a statement yields are skipped: run only needs the statement carried to its end.
    while ((result = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    if (result != SQLITE_DONE) {
        fail("Unable to fetch row");
        sqlite3_reset(m_statement);
        return false;
    }
    // Resetting after success leaves no read open and lets the next run bind afresh.
    sqlite3_reset(m_statement);
    return true;
}

bool SqliteStatement::run(const std::int64_t* values, int count)
{
    return bind(values, count) && step();
}

bool SqliteStatement::run(std::initializer_list<const QString*> texts, const std::int64_t* values, int count)
{
    if (!m_statement) {
        fail("Unable to execute statement");
        return false;
    }
    int position = 1;
    for (const QString* text : texts) {
        // The text lives until the statement has run.
        const int result =
            text->isNull() ? sqlite3_bind_null(m_statement, position)
                           : sqlite3_bind_text16(m_statement, position, text->utf16(),
                                                 static_cast<int>(text->size() * sizeof(QChar)), SQLITE_STATIC);
        if (result != SQLITE_OK) {
            fail("Unable to bind parameters");
            sqlite3_reset(m_statement);
            return false;
        }
        ++position;
    }
    // The integers follow the texts: after two texts they bind from position 3.
    const bool done = bind(values, count, position) && step();
    // No text is left bound to memory the caller may free.
    sqlite3_clear_bindings(m_statement);
    return done;
}

std::int64_t SqliteStatement::lastInsertRowId() const
{
    return m_connection ? sqlite3_last_insert_rowid(m_connection) : 0;
}

bool SqliteStatement::start(const std::int64_t* values, int count)
{
    // Clears a failure left by an earlier read, so failed() reports only this one.
    m_failed = false;
    if (!bind(values, count)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool SqliteStatement::next()
{
    // Without a prepared statement there is no row, and failed() stays unchanged.
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE) {
        m_failed = true;
        fail("Unable to fetch row");
    }
    // Reset both at the end and after a failure, so no read stays open.
    sqlite3_reset(m_statement);
    return false;
}

bool SqliteStatement::integerAt(int column, std::int64_t& value) const
{
    // A declined type is reported rather than converted, unlike sqlite3_column_int64, which would
    // convert it.
    if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER)
        return false;
    value = sqlite3_column_int64(m_statement, column);
    return true;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Decimal digits with an optional sign, blanks around them: the number, or
// 0 when the text holds anything else or a number beyond 64 bits.
std::int64_t decimalOrZero(const char* text, int size)
{
    const char* begin = text;
    const char* end = text + size;
    while (begin != end && isBlank(*begin)) ++begin;
    while (end != begin && isBlank(end[-1])) --end;
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    // A lone sign, or blanks only, gives 0.
    if (begin == end)
        return 0;
    // Accumulated as a negative number, which reaches the 64-bit minimum.
    std::int64_t value = 0;
    for (; begin != end; ++begin) {
        if (*begin < '0' || *begin > '9')
            return 0;
        const int digit = *begin - '0';
        // Stops before value * 10 - digit would pass INT64_MIN: " -42 " goes 0, -4, -42 and is
        // returned as it is.
        if (value < (INT64_MIN + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" reaches INT64_MIN, which has no positive counterpart, so it gives
        // 0.
        if (value == INT64_MIN)
            return 0;
        value = -value;
    }
    return value;
}

}  // namespace

std::int32_t SqliteStatement::qtIntAt(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        // The cast keeps the low 32 bits: 4294967297 gives 1.
        return static_cast<std::int32_t>(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        // qRound64 rounds a half up in size: 2.5 gives 3.
        return static_cast<std::int32_t>(qRound64(sqlite3_column_double(m_statement, column)));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The raw bytes serve for a text as well; a zero-length value gives a null pointer and so
        // 0.
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return bytes ? static_cast<std::int32_t>(decimalOrZero(bytes, size)) : 0;
    }
    default:
        return 0;
    }
}

bool SqliteStatement::hasParameters(std::initializer_list<const char*> names) const
{
    // The count must match exactly; an unnamed "?" parameter has no name, so it never matches.
    if (!m_statement || sqlite3_bind_parameter_count(m_statement) != static_cast<int>(names.size()))
        return false;
    int position = 1;
    for (const char* name : names) {
        const char* actual = sqlite3_bind_parameter_name(m_statement, position++);
        if (!actual || std::strcmp(actual, name) != 0)
            return false;
    }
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
    // Keeps the statement prepared, unlike release, so it can run again.
    if (m_statement)
        sqlite3_reset(m_statement);
}
