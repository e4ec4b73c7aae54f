#pragma once
// The run's table of stored files: stored name (the value of FR_Name) to the
// file's number (FR_Primary) and identifier (FR_Ident). Loaded from the
// baseline before the first import and extended as files are met.

#include <QString>
#include <QtGlobal>

#include <map>

struct FileRegEntry {
    qint64 number = 0;
    QString identifier;
    // The file has a row in RF_FileReg (loaded, or inserted by this run). A
    // file whose insertion failed stays unregistered and gets no rows.
    bool registered = false;
};

using FileTable = std::map<QString, FileRegEntry>;
