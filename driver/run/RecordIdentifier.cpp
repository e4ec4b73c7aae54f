#include "driver/run/RecordIdentifier.h"

#include "driver/identify/FileIdentifiers.h"

std::optional<QString> identifyRecord(FileIdentifiers& identifiers, FileRegEntry& record, const QString& storedName,
                                      const std::function<QString()>& path)
{
    using Identified = FileRegEntry::Identified;
    if (record.identified == Identified::notYet) {
        std::optional<QString> identifier;
        const QString file = path();
        if (record.loaded && file == storedName)
            identifier = record.identifier;
        else
            identifier = identifiers.workOut(file);
        if (!identifier) {
            record.identified = Identified::failed;
        } else {
            record.identified = Identified::known;
            // The same text as the stored identifier is held once.
            record.current = *identifier == record.identifier ? record.identifier : *identifier;
        }
    }
    if (record.identified == Identified::failed)
        return std::nullopt;
    return record.current;
}
