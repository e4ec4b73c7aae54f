#include "driver/suppress/SupHandler.h"

#include "config/product/EncodingConversions.h"
#include "driver/suppress/PathVariables.h"
#include "driver/suppress/SupGen.h"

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
    m_filenameReplacements = replacements;
    // Names worked out with the former replacements no longer apply.
    m_fileNameMemo.clear();
    m_lastFileKey = nullptr;
    m_lastMessages = nullptr;
    m_lastLocations = nullptr;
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
        auto found = m_lastMessages->find(messageId);
        if (found == m_lastMessages->end())
            found = m_lastMessages->emplace(messageId, LocationSet()).first;
        m_lastLocations = &found->second;
        m_lastMessageId = messageId;
    }
    return *m_lastLocations;
}

void SupHandler::addRecord(const U_RefPtr<M_SuppressionRecord>& record, bool enabled)
{
    if (!record || !record->coveredLocation())
        return;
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
    fileLocation(diagnostic->location, SupGen::messageText(static_cast<std::uint32_t>(diagnostic->message)),
                 enabled, SupGen::baselineTag());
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
    for (const ListEntry& entry : m_suppressionList) {
        const SuppressionKey& key = entry.key;
        m_fileMap[*entry.fileName][std::to_string(static_cast<std::int32_t>(key.message()))].insert(
            SupLoc(static_cast<std::int32_t>(key.line()), static_cast<std::int32_t>(key.column()), key.enabled(),
                   key.tag()));
    }
}
