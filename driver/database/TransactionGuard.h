#pragma once
// Keeps a run's changes to the baseline inside its one transaction. Hooked
// into the SQLite connection behind a Qt connection, it refuses every commit
// but the one the run asks for (SQLite turns a refused commit into a
// rollback), and it notices a rollback the run did not ask for: SQLite rolls
// a transaction back by itself after some failures (full disk, I/O error,
// out of memory), and every statement after that would otherwise take
// effect on its own.

#include <QSqlDatabase>

struct sqlite3;

class TransactionGuard {
public:
    TransactionGuard() = default;
    // Unhooks from the connection.
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Hooks into the open connection `database`. False when it has no
    // SQLite handle (nothing is guarded then).
    bool attach(const QSqlDatabase& database);
    // Unhooks; the guard may be attached again.
    void detach();

    // True after an unasked rollback, or a commit that was refused: the
    // transaction is gone and what it held with it.
    bool lost() const { return m_lost; }
    // True while the connection is inside a transaction (always true when
    // not attached).
    bool inTransaction() const;

    // Commits (true) or rolls back (false) through Qt with the guard's
    // permission. Returns what Qt's commit or rollback returned.
    bool commit(QSqlDatabase& database);
    bool rollback(QSqlDatabase& database);

private:
    static int onCommit(void* guard);
    static void onRollback(void* guard);

    sqlite3* m_connection = nullptr;
    bool m_commitAllowed = false;
    bool m_rollbackAsked = false;
    bool m_lost = false;
};
