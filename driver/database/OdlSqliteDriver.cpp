#include "driver/database/OdlSqliteDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreatorBase>
#include <QSqlDriverPlugin>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Why the look-up below found no plug-in.
QString& loadError()
{
    static QString text;
    return text;
}

// The plug-in instance offering "QSQLITE", looked up once; the loader stays
// loaded for the rest of the process.
QSqlDriverPlugin* sqlitePlugin()
{
    static QSqlDriverPlugin* const plugin = []() -> QSqlDriverPlugin* {
        loadError() = QStringLiteral("no plug-in offers QSQLITE");
        for (const QString& libraryPath : QCoreApplication::libraryPaths()) {
            const QDir directory(libraryPath + QStringLiteral("/sqldrivers"));
            for (const QString& entry : directory.entryList(QDir::Files)) {
                QPluginLoader loader(directory.absoluteFilePath(entry));
                const QJsonArray keys =
                    loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
                if (!keys.contains(QStringLiteral("QSQLITE")))
                    continue;
                if (auto* found = qobject_cast<QSqlDriverPlugin*>(loader.instance())) {
                    loadError().clear();
                    return found;
                }
                loadError() = loader.errorString();
            }
        }
        return nullptr;
    }();
    return plugin;
}

class PluginSqliteCreator : public QSqlDriverCreatorBase {
public:
    QSqlDriver* createObject() const override { return createPluginSqliteDriver(); }
};

}  // namespace

QSqlDriver* createPluginSqliteDriver()
{
    QSqlDriverPlugin* plugin = sqlitePlugin();
    return plugin ? plugin->create(QStringLiteral("QSQLITE")) : nullptr;
}

QString sqliteDriverLoadError()
{
    sqlitePlugin();
    return loadError();
}

void registerOdlSqliteDriver()
{
    static const bool registered = [] {
        // SQLite counts every allocation under a process-wide lock; a
        // statement run once per row allocates several times, and nothing
        // reads the count. Only possible before SQLite's first use; later
        // the call is refused and changes nothing.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(baselineDriverName()), new PluginSqliteCreator);
        return true;
    }();
    (void)registered;
}
