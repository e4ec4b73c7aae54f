#pragma once
// The savepoint around the changes of one file whose identifier changed
// (new identifier, old rows deleted, rows written): the change is kept whole
// or, when SQLite refuses any of its statements, undone, so that the file
// keeps its identifier and every row with its state. The import and the
// merge both make their changes of a file under one.

#include "driver/database/BaselineDatabase.h"

class FileChange {
public:
    // Opens the savepoint; opened() tells whether it could be.
    explicit FileChange(BaselineDatabase& database) : m_database(database), m_open(database.beginFileChange()) {}
    // Undoes the changes unless keep() was called.
    ~FileChange()
    {
        if (m_open)
            m_database.endFileChange(false);
    }
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

    bool opened() const { return m_open; }
    // Keeps the changes in the run's transaction. False when they could not
    // be kept (the database is then broken and the run stores nothing).
    bool keep()
    {
        m_open = false;
        return m_database.endFileChange(true);
    }

private:
    BaselineDatabase& m_database;
    bool m_open;
};
