#pragma once
// The SQL driver of the baseline connection, "ODL_QSQLITE": Qt's own SQLite
// driver, taken from Qt's "sqldrivers" plug-in that offers the key "QSQLITE"
// and registered under the baseline's driver name.

#include <QString>

class QSqlDriver;

// The name the baseline connection asks for.
inline const char* baselineDriverName()
{
    return "ODL_QSQLITE";
}

// Registers "ODL_QSQLITE" with QSqlDatabase (once per process; later calls
// do nothing), and turns SQLite's allocation statistics off when SQLite is
// not in use yet. Never fails: when the plug-in cannot be found the driver
// the creator yields is null and the connection is not valid.
void registerOdlSqliteDriver();

// A new SQLite driver from the "QSQLITE" plug-in (the caller owns it), or
// null when no plug-in directory of Qt holds one.
QSqlDriver* createPluginSqliteDriver();

// Why no driver came from the plug-in: the loader's text for the last
// plug-in that would not load (with the system's reason), else that none
// offers "QSQLITE". Empty while the plug-in was found.
QString sqliteDriverLoadError();
