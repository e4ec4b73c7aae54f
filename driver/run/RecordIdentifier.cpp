/*
 * Identifies a file record at most once per run and caches the outcome in its Identified state, so
 * that later calls read the result back.
 */
#include "driver/run/RecordIdentifier.h"

#include "driver/identify/FileIdentifiers.h"
#include "driver/text/SourceTree.h"

bool identifyRecord(FileIdentifiers& identifiers, FileRegEntry& record, const QString& storedName,
                    const std::function<QString()>& path, QString& identifier)
{
    using Identified = FileRegEntry::Identified;
    if (record.identified == Identified::notYet) {
        const QString file = path();
        // A loaded file whose path equals its stored name, ignoring ASCII case, keeps its stored
        // identifier and the identifier command is not run.
        if (record.loaded && pathsEqualIgnoringAsciiCase(file, storedName)) {
            record.identified = Identified::asStored;
            identifier = record.identifier.text();
            return true;
        }
        if (!identifiers.workOut(file, identifier)) {
            record.identified = Identified::failed;
            return false;
        }
        // The identifiers are compared in compact form; a differing identifier is kept as the
        // record's current one for later calls.
        if (CompactIdentifier(identifier) == record.identifier) {
            record.identified = Identified::asStored;
        } else {
            record.identified = Identified::differing;
            record.setCurrent(identifier);
        }
        return true;
    }
    switch (record.identified) {
    case Identified::failed:
        // A cached failure returns false with the empty text and does not identify the file again.
        identifier = QStringLiteral("");
        return false;
    case Identified::differing:
        identifier = record.current();
        return true;
    default:
        identifier = record.identifier.text();
        return true;
    }
}
