#include "driver/suppress/SupHandler.h"

#include "config/product/EncodingConversions.h"
#include "driver/suppress/PathVariables.h"
#include "driver/suppress/SupGen.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// Diagnostics held before they are filed (a few hundred KiB at most, so a
// file of millions of them does not hold them all).
constexpr std::size_t kHeldBatch = 4096;

} // namespace

const SupHandler::FileMap& SupHandler::files() const
{
    // The diagnostics held are filed before the maps are shown.
    fileHeldLocations();
    return m_fileMap;
}

void SupHandler::addSuppression(std::uint32_t message, std::uint32_t line, std::uint32_t column,
                                const std::string& fileName, const std::string& tag, bool enabled)
{
    const std::string& pooledName = *m_textPool.insert(fileName).first;
    const std::string& pooledTag = *m_textPool.insert(tag).first;
    m_suppressionList.insert(ListEntry{&pooledName, SuppressionKey(message, line, column, pooledTag, enabled)});
}

void SupHandler::nop() {}

void SupHandler::clear()
{
    m_suppressionList.clear();
    m_cursorSet = false;
}

void SupHandler::setFilenameReplacements(const std::map<std::string, std::string>& replacements)
{
    if (&replacements == &m_filenameReplacements)
        return;
    // Held locations name entries of the memo, which is emptied below.
    fileHeldLocations();
    m_filenameReplacements = replacements;
    // Names worked out with the former replacements no longer apply.
    m_fileNameMemo.clear();
    m_lastFileKey = nullptr;
    m_lastMessages = nullptr;
    m_lastLocations = nullptr;
    m_heldFileKey = nullptr;
    m_heldFileName = nullptr;
}

const std::string& SupHandler::memoizedName(const U_Filename& file)
{
    auto [found, inserted] = m_fileNameMemo.try_emplace(file.fullPathString().entry());
    if (inserted)
        found->second = toProductEncoding(substitutePathVariable(file, m_filenameReplacements));
    return found->second;
}

std::string SupHandler::fileNameOf(const U_LocationHandle& location)
{
    if (!location)
        return std::string();
    return memoizedName(locationFilename(location));
}

SupHandler::LocationSet& SupHandler::locationsOf(const U_Filename& file, const std::string& messageId)
{
    const U_StoredString* key = file.fullPathString().entry();
    if (m_lastMessages == nullptr || key != m_lastFileKey) {
        m_lastMessages = &m_fileMap[memoizedName(file)];
        m_lastFileKey = key;
        m_lastLocations = nullptr;
    }
    if (m_lastLocations == nullptr || m_lastMessageId != messageId) {
        // One search finds the message or the place of a new one.
        auto found = m_lastMessages->lower_bound(messageId);
        if (found == m_lastMessages->end() || found->first != messageId)
            found = m_lastMessages->emplace_hint(found, messageId, LocationSet());
        m_lastLocations = &found->second;
        m_lastMessageId = messageId;
    }
    return *m_lastLocations;
}

void SupHandler::addRecord(const U_RefPtr<M_SuppressionRecord>& record, bool enabled)
{
    if (!record || !record->coveredLocation())
        return;
    // Locations are filed in the order they come: the first of equal ones
    // keeps its enabled flag.
    fileHeldLocations();
    const U_LocationHandle& location = record->coveredLocation();
    static const std::string noMessage("-1");
    const M_MessagePairs& messages = record->messages();
    const std::string& messageId = messages.empty() ? noMessage : messages.front().first;
    fileLocation(location, messageId, enabled, record->tag());
}

void SupHandler::addDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool enabled)
{
    if (!diagnostic || !diagnostic->location)
        return;
    const U_LocationHandle& location = diagnostic->location;
    const U_Filename file = locationFilename(location);
    const U_StoredString* key = file.fullPathString().entry();
    if (m_heldFileName == nullptr || key != m_heldFileKey) {
        m_heldFileName = &memoizedName(file);
        m_heldFileKey = key;
    }
    HeldLocation held;
    held.fileName = m_heldFileName;
    held.line = static_cast<std::int32_t>(locationLine(location));
    held.column = static_cast<std::int32_t>(locationColumn(location));
    held.enabled = enabled;
    // The id's text as SupGen::messageText writes it.
    const std::to_chars_result text =
        std::to_chars(held.message, held.message + sizeof held.message, static_cast<std::int32_t>(diagnostic->message));
    held.messageLength = static_cast<std::uint8_t>(text.ptr - held.message);
    m_held.push_back(held);
    if (m_held.size() >= kHeldBatch)
        fileHeldLocations();
}

void SupHandler::fileHeldLocations() const
{
    if (m_held.empty())
        return;
    const auto messageOf = [](const HeldLocation& held) { return std::string_view(held.message, held.messageLength); };
    // The maps' order: file name, id text, line, column (the tag is the
    // same for all). Stable, so that of equal locations the first one held
    // is filed first and keeps its enabled flag.
    std::stable_sort(m_held.begin(), m_held.end(), [&](const HeldLocation& a, const HeldLocation& b) {
        if (a.fileName != b.fileName && *a.fileName != *b.fileName)
            return *a.fileName < *b.fileName;
        const std::string_view am = messageOf(a), bm = messageOf(b);
        if (am != bm)
            return am < bm;
        if (a.line != b.line)
            return a.line < b.line;
        return a.column < b.column;
    });
    const SupTag tag(SupGen::baselineTag());
    MessageMap* messages = nullptr;
    const std::string* fileName = nullptr;
    LocationSet* locations = nullptr;
    std::string messageId;
    for (const HeldLocation& held : m_held) {
        if (messages == nullptr || (held.fileName != fileName && *held.fileName != *fileName)) {
            messages = &m_fileMap[*held.fileName];
            fileName = held.fileName;
            locations = nullptr;
        }
        if (locations == nullptr || messageOf(held) != messageId) {
            messageId.assign(held.message, held.messageLength);
            // Past the last id (the usual case) the hint spares the search;
            // an id filed before is found and kept.
            locations = &messages->try_emplace(messages->end(), messageId)->second;
        }
        // An equal location filed before stays as it is.
        locations->insert(locations->end(), SupLoc(held.line, held.column, held.enabled, tag));
    }
    m_held.clear();
}

void SupHandler::fileLocation(const U_LocationHandle& location, const std::string& messageId, bool enabled,
                              const std::string& tag)
{
    LocationSet& locations = locationsOf(locationFilename(location), messageId);
    // Only a new location costs a node; an equal one keeps the first. The
    // hint makes a location past the last one (diagnostics mostly come in
    // line order) cost no search.
    locations.insert(locations.end(), SupLoc(static_cast<std::int32_t>(locationLine(location)),
                                             static_cast<std::int32_t>(locationColumn(location)), enabled, tag));
}

void SupHandler::rewind()
{
    m_cursor = m_suppressionList.begin();
    m_cursorSet = true;
}

std::pair<U_RefPtr<M_SuppressionRecord>, bool> SupHandler::next()
{
    if (!m_cursorSet || m_cursor == m_suppressionList.end())
        return {U_RefPtr<M_SuppressionRecord>(), false};
    const ListEntry& entry = *m_cursor++;
    const SuppressionKey& key = entry.key;
    return {SupGen::fromStoredRecord(*entry.fileName, key.line(), key.column(), key.tag(), 2, key.message()),
            key.enabled()};
}

void SupHandler::buildLocationMaps()
{
    fileHeldLocations();
    for (const ListEntry& entry : m_suppressionList) {
        const SuppressionKey& key = entry.key;
        m_fileMap[*entry.fileName][std::to_string(static_cast<std::int32_t>(key.message()))].insert(
            SupLoc(static_cast<std::int32_t>(key.line()), static_cast<std::int32_t>(key.column()), key.enabled(),
                   key.tag()));
    }
}
