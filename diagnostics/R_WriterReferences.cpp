/*
 * Writes identifiers, file names, locations and macro histories as references numbered by the
 * writer's current intern tables. Each reference starts with a u32 index; writeIndexOf decides
 * whether the thing is new in this block, and only then does its definition follow at once.
 * Locations and macro histories recurse into each other through context parts, and each location
 * is numbered before its own parts are written. The order of the parts matches the order the
 * reader reads them in.
 */
#include "diagnostics/R_WriterReferences.h"

#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/U_EntityDisplayName.h"

namespace {

// Writes the key's index: the one it already has in this block, or the next
// one, which it then keeps. True when the key is new, so that its
// definition must follow.
template <class Key>
bool writeIndexOf(R_Writer& writer, std::map<Key, std::uint32_t>& table, const Key& key)
{
    auto found = table.find(key);
    if (found != table.end()) {
        writer.writeInt(found->second);
        return false;
    }
    // Indices are dense and follow the order of first writing: the first key gets 0, the third new
    // key 2, since entries are never removed from the table.
    const std::uint32_t index = static_cast<std::uint32_t>(table.size());
    table.emplace(key, index);
    writer.writeInt(index);
    return true;
}

// The same for a location.
bool writeIndexOf(R_Writer& writer, LocationIndexTable& table, const U_LocationHandle& location)
{
    std::uint32_t index = 0;
    if (table.find(location, index)) {
        writer.writeInt(index);
        return false;
    }
    // add gives the location its index, which is written as the reference.
    writer.writeInt(table.add(location));
    return true;
}

} // namespace

void writeIdentifierRef(R_Writer& writer, U_Identifier identifier)
{
    // writeCString writes only the characters before the first NUL, the same text the reader
    // interns for a new identifier.
    if (writeIndexOf(writer, writer.tables().identifiers, identifier)) writer.writeCString(identifier);
}

void writeFilenameRef(R_Writer& writer, const U_Filename& file)
{
    if (!writeIndexOf(writer, writer.tables().filenames, file)) return;
    writer.writeString(file.fullPath());
    writer.writeString(file.givenPath());
}

void writeLocation(R_Writer& writer, const U_LocationHandle& location, bool alias)
{
    // Abandoning first cuts the file back, so the exception leaves no half-written record behind.
    if (!location.isSet()) {
        writer.abandon();
        throw R_WritingException();
    }
    // The index is taken before the parts are written, so the locations
    // nested in this one get higher indices.
    if (!writeIndexOf(writer, writer.tables().locations, location)) return;

    writeFilenameRef(writer, locationFilename(location));
    writer.writeInt(locationLine(location));
    writer.writeInt(locationColumn(location));

    bool hasInclLoc = locationHasInclLoc(location);
    bool hasInstFromLoc = locationHasInstFromLoc(location);
    bool hasMacroHist = locationHasMacroHist(location);
    bool hasHLLoc = locationHasHLLoc(location);
    bool hasCalledFromLoc = locationHasCalledFromLoc(location);
    // The bits tell the reader which optional parts follow; the parts themselves are then written
    // in a fixed order: included-from, macro history, HL, instantiated-from, called-from.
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
    // The first step has no flag before it; each later step is preceded by 1 and a final 0 ends
    // the chain, so three steps write node, 1, node, 1, node, 0. history must be set.
    const U_MacroHistory* step = history.get();
    writeLocation(writer, step->location(), alias);
    writeIdentifierRef(writer, step->identifier());
    // A loop over the parent chain keeps a long history from deepening the call stack.
    while (step->parent().isSet()) {
        writeBool(writer, true);
        step = step->parent().get();
        writeLocation(writer, step->location(), alias);
        writeIdentifierRef(writer, step->identifier());
    }
    writeBool(writer, false);
}
