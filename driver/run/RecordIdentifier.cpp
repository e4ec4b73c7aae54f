#include "driver/run/RecordIdentifier.h"

#include "driver/identify/FileIdentifiers.h"
#include "driver/text/SourceTree.h"

std::optional<QString> identifyRecord(FileIdentifiers& identifiers, FileRegEntry& record, const QString& storedName,
                                      const std::function<QString()>& path)
{
    using Identified = FileRegEntry::Identified;
    if (record.identified == Identified::notYet) {
        const QString file = path();
        if (record.loaded && pathsEqualIgnoringAsciiCase(file, storedName)) {
            record.identified = Identified::asStored;
            return record.identifier.text();
        }
        const std::optional<QString> identifier = identifiers.workOut(file);
        if (!identifier) {
            record.identified = Identified::failed;
        } else if (CompactIdentifier(*identifier) == record.identifier) {
            record.identified = Identified::asStored;
        } else {
            record.identified = Identified::differing;
            record.current = *identifier;
        }
        return identifier;
    }
    switch (record.identified) {
    case Identified::failed:
        return std::nullopt;
    case Identified::differing:
        return record.current;
    default:
        return record.identifier.text();
    }
}
