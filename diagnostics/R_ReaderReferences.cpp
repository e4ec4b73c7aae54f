#include "diagnostics/R_ReaderReferences.h"

#include "diagnostics/R_Exceptions.h"
#include "diagnostics/StringPool.h"
#include "diagnostics/U_EntityDisplayName.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kFirstBadIndex = 0x80000000u;
constexpr std::uint64_t maxLocationIndexGap = 1u << 20;

// Malformed contents (not a file cut short).
[[noreturn]] void rejectMalformed()
{
    throw R_ReadingReadException(EBADMSG);
}

std::uint32_t readIndex(R_Reader& reader)
{
    std::uint32_t index = reader.readInt();
    if (index >= kFirstBadIndex) rejectMalformed();
    return index;
}

// Counts a location definition as being read while it lives.
class DefinitionInProgress {
public:
    explicit DefinitionInProgress(R_Reader& reader) : m_count(reader.locationsInProgress())
    {
        if (m_count >= maxLocationContextDepth) rejectMalformed();
        ++m_count;
    }
    ~DefinitionInProgress() { --m_count; }
    DefinitionInProgress(const DefinitionInProgress&) = delete;
    DefinitionInProgress& operator=(const DefinitionInProgress&) = delete;

private:
    std::uint32_t& m_count;
};

U_RefPtr<U_MacroHistory> readMacroHistoryWithDepth(R_Reader& reader, std::uint32_t& depth);

U_LocationHandle readLocationWithDepth(R_Reader& reader, std::uint32_t& depth)
{
    std::uint32_t index = readIndex(reader);
    R_ReaderLocData& table = reader.dataSet().locations;
    std::int32_t at = static_cast<std::int32_t>(index);
    if (table.has(at)) {
        U_LocationHandle known = table.get(at);
        // A skipped slot, or one still being defined: no sound meaning.
        if (!known.isSet()) rejectMalformed();
        depth = table.depthAt(at);
        return known;
    }
    // A location that refers to itself through its own parts.
    if (table.inProgress(at)) rejectMalformed();
    // A new location is stored at the index it carries, once its nested
    // parts are read; they may define lower or higher indices first. Writers
    // number in first-use order, so the index is normally the next one, but
    // a gap is legal; it only has to stay small enough that a file cannot
    // make the table huge: each skipped slot must be paid for by a byte
    // still to come, and the skipped slots of a block add up to at most
    // maxLocationIndexGap (else every definition could add that many). The
    // index is marked while its definition is read, so that a reference to
    // it from inside its own definition is refused.
    const std::uint64_t gap = table.gapBefore(at);
    if (gap > reader.remaining() || gap > maxLocationIndexGap - table.gapSlots()) rejectMalformed();
    DefinitionInProgress inProgress(reader);
    table.begin(at);

    U_Filename file = readFilename(reader);
    std::uint32_t line = reader.readInt();
    std::uint32_t column = reader.readInt();
    std::uint8_t bits = reader.readByte();

    std::uint32_t inner = 0;
    std::uint32_t partDepth = 0;
    U_LocationHandle inclLoc;
    if (bits & 1) {
        inclLoc = readLocationWithDepth(reader, partDepth);
        inner = std::max(inner, partDepth);
    }
    U_RefPtr<U_MacroHistory> macroHist;
    if (bits & 4) {
        macroHist = readMacroHistoryWithDepth(reader, partDepth);
        inner = std::max(inner, partDepth);
    }
    U_LocationHandle location = createLocationWithInclLocAndMacroHist(inclLoc, file, line, column, macroHist);
    if (bits & 8) {
        U_Filename hlFile = readFilename(reader);
        std::uint32_t hlLine = reader.readInt();
        location = locationWithHLLoc(location, hlFile, hlLine);
    }
    if (bits & 2) {
        U_LocationHandle instFrom = readLocationWithDepth(reader, partDepth);
        inner = std::max(inner, partDepth);
        std::string name = reader.readString();
        location = locationWithInstFromLoc(location, instFrom, makeObjectDisplayName(name));
    }
    if (bits & 16) {
        U_LocationHandle calledFrom = readLocationWithDepth(reader, partDepth);
        inner = std::max(inner, partDepth);
        location = locationWithCalledFromLoc(location, calledFrom);
    }
    depth = inner + 1;
    if (depth > maxLocationContextDepth) rejectMalformed();
    table.set(at, location, depth);
    return location;
}

U_RefPtr<U_MacroHistory> readMacroHistoryWithDepth(R_Reader& reader, std::uint32_t& depth)
{
    // The chain is read first node first, but a node is built from its
    // parent, so the nodes are collected and built from the end.
    std::vector<std::pair<U_LocationHandle, U_Identifier>> nodes;
    depth = 0;
    bool more = true;
    while (more) {
        std::uint32_t locationDepth = 0;
        U_LocationHandle location = readLocationWithDepth(reader, locationDepth);
        depth = std::max(depth, locationDepth);
        U_Identifier identifier = readIdentifier(reader);
        more = reader.readBool();
        nodes.emplace_back(std::move(location), identifier);
    }
    U_RefPtr<U_MacroHistory> node;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        node = new U_MacroHistory(it->first, it->second, node);
    return node;
}

} // namespace

U_Identifier readIdentifier(R_Reader& reader)
{
    std::uint32_t index = readIndex(reader);
    R_ReaderSimpleData<U_Identifier>& table = reader.dataSet().identifiers;
    if (table.has(static_cast<std::int32_t>(index))) return table.get(static_cast<std::int32_t>(index));
    std::string& text = reader.scratch(0);
    reader.readStringInto(text);
    // Interned up to the first NUL among the bytes.
    U_Identifier identifier = StringPool::instance().intern(text.c_str());
    table.append(identifier);
    return identifier;
}

U_Filename readFilename(R_Reader& reader)
{
    std::uint32_t index = readIndex(reader);
    R_ReaderSimpleData<U_Filename>& table = reader.dataSet().filenames;
    if (table.has(static_cast<std::int32_t>(index))) return table.get(static_cast<std::int32_t>(index));
    std::string& fullPath = reader.scratch(0);
    reader.readStringInto(fullPath);
    std::string& givenPath = reader.scratch(1);
    reader.readStringInto(givenPath);
    // The key: the full path's length in four bytes, then both texts, so
    // that no two pairs of texts (NUL bytes included) share a key.
    std::string& key = fullPath;
    const std::size_t fullLength = fullPath.size();
    const std::uint32_t lengthWord = static_cast<std::uint32_t>(fullLength);  // a file text is below 2^31 bytes
    key.insert(0, reinterpret_cast<const char*>(&lengthWord), 4);
    key += givenPath;
    auto& cache = reader.filenameCache();
    auto found = cache.find(key);
    if (found == cache.end()) {
        // The same interning as before the cache: equal texts give the same file.
        U_Filename file(key.substr(4, fullLength), givenPath);
        found = cache.emplace(key, file).first;
    }
    table.append(found->second);
    return found->second;
}

U_LocationHandle readLocation(R_Reader& reader)
{
    std::uint32_t depth = 0;
    return readLocationWithDepth(reader, depth);
}

U_RefPtr<U_MacroHistory> readMacroHistory(R_Reader& reader)
{
    std::uint32_t depth = 0;
    // A history read on its own is a definition context of its own.
    return readMacroHistoryWithDepth(reader, depth);
}
