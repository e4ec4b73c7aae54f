#pragma once
// The driver's settings, taken from the option values at the start of a
// run: the merge mode and log name (from `prodoption`), the suppression and
// database files, the source path, the diff command, the write-back flag
// and the identifier option. Each step logs what it took.

#include <QString>

class C_Options;
class DriverLog;

struct DriverSettings {
    bool hocMode = false;
    QString logName;
    QString suppressionFile;
    QString databaseFile;
    QString rootPath;
    QString diffCommand;
    bool updateErr = false;
    QString identCommand;
    QString identTag;
};

// The merge mode and the log name from the values of `prodoption` (read
// before the log exists; logs nothing). Never fails.
void readProdOptions(const C_Options& options, DriverSettings& settings);

// The suppression file, source path, diff command, write-back flag,
// identifier option and database file name, in that order, each with its
// log lines. Never fails.
void readDriverSettings(const C_Options& options, DriverLog& log, DriverSettings& settings);
