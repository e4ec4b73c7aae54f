#pragma once
// The suppression collector of one source file's import: it files each
// suppression record under the name of its covered location's file, its
// message id (as text, so "100" sorts before "99") and its location (line,
// column, tag). A second, flat list of stored suppressions can be filled,
// enumerated as records and filed into the same map.

#include "core/U_Ref.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_SuppressionRecord.h"
#include "diagnostics/U_LocationData.h"
#include "driver/suppress/SupLoc.h"
#include "driver/suppress/SuppressionKey.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class SupHandler {
public:
    using LocationSet = std::set<SupLoc>;
    using MessageMap = std::map<std::string, LocationSet>;
    using FileMap = std::map<std::string, MessageMap>;

    // One entry of the flat list; the file name is a text of the pool.
    struct ListEntry {
        const std::string* fileName;
        SuppressionKey key;
    };
    // By file name, byte by byte; entries of one file keep their order.
    struct ListOrder {
        bool operator()(const ListEntry& a, const ListEntry& b) const { return *a.fileName < *b.fileName; }
    };
    using SuppressionList = std::multiset<ListEntry, ListOrder>;

    SupHandler() = default;
    SupHandler(const SupHandler&) = delete;
    SupHandler& operator=(const SupHandler&) = delete;

    // Adds (file, {message, line, column, tag, enabled}) to the flat list,
    // the file name and the tag kept once in the text pool; equal entries
    // are added all the same.
    virtual void addSuppression(std::uint32_t message, std::uint32_t line, std::uint32_t column,
                                const std::string& fileName, const std::string& tag, bool enabled);
    virtual ~SupHandler() = default;
    // No effect.
    virtual void nop();
    // Empties the flat list (the pool, the name memo and the file map stay);
    // an enumeration must start again with rewind.
    virtual void clear();

    // Copies the file-name replacements (path prefix -> variable name) used
    // for the names of the files.
    void setFilenameReplacements(const std::map<std::string, std::string>& replacements);

    // Files the record's covered location under its file's name and its first
    // message text ("-1" without messages), unless an equal location (line,
    // column, tag) is there already. A record that is none, or has no covered
    // location, is ignored.
    void addRecord(const U_RefPtr<M_SuppressionRecord>& record, bool enabled);
    // Files what addRecord files for SupGen::fromDiagnostic(diagnostic),
    // without making the record: for an import whose records are not
    // written back.
    void addDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool enabled);

    // The collector's name of the location's file: its full path with a path
    // variable applied, in the product encoding; worked out once per file.
    // The empty text for a location that is none.
    std::string fileNameOf(const U_LocationHandle& location);

    // file name -> message id -> locations, each level ordered.
    const FileMap& files() const;
    // The names worked out so far, by the full path's entry in the
    // file-name store (several entries may give one name).
    const std::unordered_map<const U_StoredString*, std::string>& namesByFullPath() const { return m_fileNameMemo; }

    SuppressionList& suppressions() { return m_suppressionList; }
    // Starts the enumeration of the flat list at its first entry.
    void rewind();
    // The record of the entry at the cursor (kind 2) and its enabled flag,
    // and moves on; (none, false) at the end or before rewind.
    std::pair<U_RefPtr<M_SuppressionRecord>, bool> next();
    // Files every entry of the flat list, in order, into the file map.
    void buildLocationMaps();
    // Writes the file map as an XML suppression file. A failed write goes
    // unnoticed.
    void writeXml(std::ostream& out) const;

private:
    // A location addDiagnostic took and has not filed yet: the collector
    // name (an entry of the name memo), the place and the message id's text.
    struct HeldLocation {
        const std::string* fileName;
        std::int32_t line;
        std::int32_t column;
        bool enabled;
        std::uint8_t messageLength;
        char message[11];  // "-2147483648" at most
    };

    // Files the held locations, as if each had been filed when it came.
    void fileHeldLocations() const;
    const std::string& memoizedName(const U_Filename& file);
    LocationSet& locationsOf(const U_Filename& file, const std::string& messageId);
    void fileLocation(const U_LocationHandle& location, const std::string& messageId, bool enabled,
                      const std::string& tag);

    SuppressionList m_suppressionList;
    SuppressionList::const_iterator m_cursor;
    bool m_cursorSet = false;
    std::set<std::string> m_textPool;
    // Keyed by the full path's entry in the file-name store: one entry per
    // full path, so its address identifies the path without comparing text.
    std::unordered_map<const U_StoredString*, std::string> m_fileNameMemo;
    std::map<std::string, std::string> m_filenameReplacements;
    // Mutable with the held locations below: filing them changes what the
    // collector holds in form only, so viewing the maps may file them.
    mutable FileMap m_fileMap;

    // The diagnostics of an import are held and filed in batches sorted
    // into the maps' own order: each insert then lands next to the one
    // before it instead of searching the maps. Filed before anything reads
    // the maps or files a location another way.
    mutable std::vector<HeldLocation> m_held;
    const U_StoredString* m_heldFileKey = nullptr;
    const std::string* m_heldFileName = nullptr;

    // The import adds many records of one file in a row: the last file's
    // messages and the last message's locations are kept at hand.
    const U_StoredString* m_lastFileKey = nullptr;
    MessageMap* m_lastMessages = nullptr;
    std::string m_lastMessageId;
    LocationSet* m_lastLocations = nullptr;
};
