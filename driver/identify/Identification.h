#pragma once
// What working out one file's identifier found, before anything of it is
// logged (FileIdentifiers::workOutQuietly): the identifier, or why there is
// none, and the identifier command's run when a command identifies files.
// Made on any thread; logged on the run's own (FileIdentifiers::report).

#include "driver/identify/ChildRun.h"

#include <QString>

struct Identification {
    enum class Way { tag, command, digest };
    Way way = Way::digest;
    QString path;
    bool identified = false;
    // The tag, the command's identifier or the digest's hex text ("" when
    // none was found).
    QString identifier;
    // A digest whose file could not be opened (or read): the errno value.
    int error = 0;
    bool openFailed = false;
    // That error is a shortage of descriptors or memory.
    bool shortage = false;
    // The identifier command: what was run, and how it went.
    QString program;
    QStringList arguments;
    ChildRun run;
};
