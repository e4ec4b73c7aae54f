#include "diagnostics/R_WriterReferences.h"

#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/R_Exceptions.h"
#include "diagnostics/U_EntityDisplayName.h"

void writeIdentifierRef(R_Writer& writer, U_Identifier identifier)
{
    WriterInternTables& tables = writer.tables();
    auto found = tables.identifiers.find(identifier);
    if (found != tables.identifiers.end()) {
        writer.writeInt(found->second);
        return;
    }
    std::uint32_t index = tables.nextIdentifier;
    tables.identifiers.emplace(identifier, index);
    writer.writeInt(index);
    ++tables.nextIdentifier;
    writer.writeCString(identifier);
}

void writeFilenameRef(R_Writer& writer, const U_Filename& file)
{
    WriterInternTables& tables = writer.tables();
    auto found = tables.filenames.find(file);
    if (found != tables.filenames.end()) {
        writer.writeInt(found->second);
        return;
    }
    std::uint32_t index = tables.nextFilename++;
    tables.filenames.emplace(file, index);
    writer.writeInt(index);
    writer.writeString(file.fullPath());
    writer.writeString(file.givenPath());
}

void writeLocation(R_Writer& writer, const U_LocationHandle& location, bool alias)
{
    if (!location.isSet()) {
        writer.abandon();
        throw R_WritingException();
    }
    WriterInternTables& tables = writer.tables();
    auto found = tables.locations.find(location);
    if (found != tables.locations.end()) {
        writer.writeInt(found->second);
        return;
    }
    std::uint32_t index = tables.nextLocation++;
    tables.locations.emplace(location, index);
    writer.writeInt(index);

    writeFilenameRef(writer, locationFilename(location));
    writer.writeInt(locationLine(location));
    writer.writeInt(locationColumn(location));

    bool hasInclLoc = locationHasInclLoc(location);
    bool hasInstFromLoc = locationHasInstFromLoc(location);
    bool hasMacroHist = locationHasMacroHist(location);
    bool hasHLLoc = locationHasHLLoc(location);
    bool hasCalledFromLoc = locationHasCalledFromLoc(location);
    std::uint8_t bits = 0;
    if (hasInclLoc) bits |= contextIncludedFrom;
    if (hasInstFromLoc) bits |= contextInstantiatedFrom;
    if (hasMacroHist) bits |= contextMacroHistory;
    if (hasHLLoc) bits |= contextHLLocation;
    if (hasCalledFromLoc) bits |= contextCalledFrom;
    writer.writeByte(bits);

    if (hasInclLoc) writeLocation(writer, locationInclLoc(location), alias);
    if (hasMacroHist) writeMacroHistory(writer, locationMacroHist(location), alias);
    if (hasHLLoc) {
        writeFilenameRef(writer, locationHLFilename(location));
        writer.writeInt(locationHLLine(location));
    }
    if (hasInstFromLoc) {
        writeLocation(writer, locationInstFromLoc(location), alias);
        // A missing display name is written as an empty text.
        U_RefPtr<U_EntityDisplayName> name = locationInstFromName(location);
        writer.writeString(!name.isSet() ? std::string() : alias ? name->aliasName() : name->name());
    }
    if (hasCalledFromLoc) writeLocation(writer, locationCalledFromLoc(location), alias);
}

void writeMacroHistory(R_Writer& writer, const U_RefPtr<U_MacroHistory>& history, bool alias)
{
    const U_MacroHistory* step = history.get();
    writeLocation(writer, step->location(), alias);
    writeIdentifierRef(writer, step->identifier());
    while (step->parent().isSet()) {
        writeBool(writer, true);
        step = step->parent().get();
        writeLocation(writer, step->location(), alias);
        writeIdentifierRef(writer, step->identifier());
    }
    writeBool(writer, false);
}
