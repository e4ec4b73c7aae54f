/*
 * Hooks a guard into SQLite's commit and rollback hooks, with the guard itself as the hooks'
 * context pointer. The hooks must therefore be removed before the guard goes away, which detach()
 * does, and the destructor and each attach() run it. commit() and rollback() raise a flag only
 * around Qt's own call. The hooks read that flag to tell the run's commit or rollback from any
 * other, and mark the transaction lost otherwise.
 */
#include "driver/database/TransactionGuard.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

TransactionGuard::~TransactionGuard()
{
    detach();
}

// Only a handle whose QVariant type is "sqlite3*" is used; any other driver leaves the guard
// unhooked, with lost() false.
bool TransactionGuard::attach(const QSqlDatabase& database)
{
    detach();
    m_lost = false;
    const QSqlDriver* driver = database.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    m_connection = *static_cast<sqlite3* const*>(handle.data());
    if (!m_connection)
        return false;
    sqlite3_commit_hook(m_connection, &TransactionGuard::onCommit, this);
    sqlite3_rollback_hook(m_connection, &TransactionGuard::onRollback, this);
    return true;
}

void TransactionGuard::detach()
{
    if (!m_connection)
        return;
    sqlite3_commit_hook(m_connection, nullptr, nullptr);
    sqlite3_rollback_hook(m_connection, nullptr, nullptr);
    m_connection = nullptr;
}

bool TransactionGuard::inTransaction() const
{
    // SQLite reports autocommit 0 while a transaction is open.
    return !m_connection || sqlite3_get_autocommit(m_connection) == 0;
}

bool TransactionGuard::commit(QSqlDatabase& database)
{
    m_commitAllowed = true;
    const bool committed = database.commit();
    m_commitAllowed = false;
    return committed;
}

bool TransactionGuard::rollback(QSqlDatabase& database)
{
    m_rollbackAsked = true;
    const bool rolledBack = database.rollback();
    m_rollbackAsked = false;
    return rolledBack;
}

int TransactionGuard::onCommit(void* guard)
{
    auto* self = static_cast<TransactionGuard*>(guard);
    if (self->m_commitAllowed)
        return 0;
    // A statement committing on its own: the run's transaction is gone.
    self->m_lost = true;
    return 1;
}

void TransactionGuard::onRollback(void* guard)
{
    auto* self = static_cast<TransactionGuard*>(guard);
    if (!self->m_rollbackAsked)
        self->m_lost = true;
}
