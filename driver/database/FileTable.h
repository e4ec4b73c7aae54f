#pragma once
// The run's table of files: stored name (the value of FR_Name) to the one
// record the run keeps of the file: its number (FR_Primary) and identifier
// (FR_Ident), and what the run has found out and stored of it so far. Names
// are compared as every path of a run is (SourceTree.h): two names that
// differ only in the case of ASCII letters are one file.
// Loaded from the baseline before the first import and extended as files
// are met. It holds the one record of each file; the other tables of the run
// that have an entry per file (the index of files met) point into it.

#include "core/U_BlockArena.h"
#include "core/U_PlaceTable.h"
#include "driver/database/CompactIdentifier.h"
#include "driver/database/StoredName.h"
#include "driver/text/SourceTree.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

// One row of a file as the import stores it (message number, line, column).
struct FileRowKey {
    std::int32_t message;
    std::int32_t line;
    std::int32_t column;
    bool operator==(const FileRowKey& other) const
    {
        return message == other.message && line == other.line && column == other.column;
    }
};

struct FileRegEntry {
    // How far the file's identification in this run went: not yet, failed,
    // or worked out, equal to the stored identifier or not.
    enum class Identified : std::uint8_t { notYet, failed, asStored, differing };

    // The flags are bits of one byte: a record is 40 bytes.
    FileRegEntry()
        : registered(false), loaded(false), belowRoot(false), registeredHere(false), changeRefused(false),
          unidentifiedLogged(false), identifiedAhead(false)
    {
    }

    qint64 number = 0;
    CompactIdentifier identifier;
    // The file has a row in RF_FileReg (loaded, or inserted by this run). A
    // file whose insertion failed stays unregistered and gets no rows.
    bool registered : 1;
    // Loaded from the baseline (its identifier is the stored one).
    bool loaded : 1;
    // Its stored name is "$ROOTPATH" and the rest of a path below the
    // source path.
    bool belowRoot : 1;
    // The file was registered by this run (it had no stored identifier).
    bool registeredHere : 1;
    // SQLite refused a step of its change: it keeps its stored identifier
    // and rows for the rest of the run.
    bool changeRefused : 1;
    // The warning that it cannot be identified was logged.
    bool unidentifiedLogged : 1;
    // Its identification was handed to work ahead of the import that will
    // identify it (only once per run).
    bool identifiedAhead : 1;
    Identified identified = Identified::notYet;
    // How often the import met the file, counted up to 2.
    std::uint8_t meetings = 0;

    // The identifier worked out in this run where it differs from
    // `identifier` (null otherwise).
    QString current() const { return m_rare ? m_rare->current : QString(); }
    void setCurrent(const QString& text)
    {
        if (m_rare || !text.isNull())
            rare().current = text;
        dropRareIfNone();
    }
    // The path the import met the file by, where the stored name does not
    // give it back as it was written (its letter case differs; null
    // otherwise).
    QString metPath() const { return m_rare ? m_rare->metPath : QString(); }
    void setMetPath(const QString& path) { rare().metPath = path; }
    // Whether a later meeting stored the file's rows whole, and they are
    // `rows`: a header reports the same rows in every source file that
    // includes it, and rows stored in this run stay stored, so the same rows
    // again need no statement. None are kept for a file met once.
    bool storedRowsAre(const std::vector<FileRowKey>& rows) const
    {
        return m_rare && m_rare->hasRows && m_rare->rowCount == rows.size() &&
               std::equal(rows.begin(), rows.end(), m_rare->rows());
    }
    // Keeps a copy of `rows` as the stored rows (none when null). Raises
    // std::bad_alloc, and std::length_error for more rows than a record
    // counts; the record is as it was then.
    void setStoredRows(const std::vector<FileRowKey>* rows)
    {
        if (!rows && !(m_rare && m_rare->hasRows))
            return;  // no rows kept, none to keep
        if (rows && rows->size() > 0xffffffffu)
            throw std::length_error("too many rows for one file's record");
        const std::size_t count = rows ? rows->size() : 0;
        RarePtr next(Rare::make(count));
        if (m_rare) {
            next->current = std::move(m_rare->current);
            next->metPath = std::move(m_rare->metPath);
        }
        if (rows) {
            next->hasRows = true;
            next->rowCount = static_cast<std::uint32_t>(count);
            std::copy(rows->begin(), rows->end(), next->rows());
        }
        m_rare = std::move(next);
        dropRareIfNone();
    }

    // Takes `text` as the file's identifier (as stored in FR_Ident); an
    // identifier worked out in this run that equals it is no longer held
    // apart.
    void storeIdentifier(const QString& text)
    {
        identifier = text;
        if (identified == Identified::differing && current() == text) {
            identified = Identified::asStored;
            setCurrent(QString());
        }
    }

private:
    // What only some files have: most records (one per reported file) hold
    // none of it, and hold one pointer in its place. The stored rows follow
    // it in the same allocation.
    struct Rare {
        QString current;
        QString metPath;
        std::uint32_t rowCount = 0;
        bool hasRows = false;

        FileRowKey* rows() { return reinterpret_cast<FileRowKey*>(this + 1); }
        const FileRowKey* rows() const { return reinterpret_cast<const FileRowKey*>(this + 1); }
        // A Rare with room for `count` rows after it. Raises std::bad_alloc.
        static Rare* make(std::size_t count)
        {
            void* block = ::operator new(sizeof(Rare) + count * sizeof(FileRowKey));
            return ::new (block) Rare();
        }
    };
    static_assert(sizeof(Rare) % alignof(FileRowKey) == 0, "the rows follow a Rare aligned");
    struct RareDelete {
        void operator()(Rare* rare) const
        {
            rare->~Rare();
            ::operator delete(rare);
        }
    };
    using RarePtr = std::unique_ptr<Rare, RareDelete>;

    Rare& rare()
    {
        if (!m_rare)
            m_rare.reset(Rare::make(0));
        return *m_rare;
    }
    // Lets go of the rare parts once none is held (a new file holds the
    // identifier worked out only until it is stored).
    void dropRareIfNone()
    {
        if (m_rare && m_rare->current.isNull() && m_rare->metPath.isNull() && !m_rare->hasRows)
            m_rare.reset();
    }
    RarePtr m_rare;
};

static_assert(sizeof(FileRegEntry) <= 40, "a file's record stays small: the run holds one per reported file");

// Its records never move (the run keeps their addresses) and are walked
// in the order they were added; no tree or hash node per file.
class FileTable {
public:
    using value_type = std::pair<const StoredName, FileRegEntry>;

    // The record of `name`, added with an empty entry when there was none;
    // `second` says whether it was added. Raises std::bad_alloc, and
    // std::length_error past 4,294,967,294 files.
    std::pair<value_type*, bool> try_emplace(const StoredName& name)
    {
        return m_records.findOrAdd(name, std::piecewise_construct, std::forward_as_tuple(name, m_names),
                                   std::forward_as_tuple());
    }
    // The entry of `name`, added empty when there was none. Raises as
    // try_emplace.
    FileRegEntry& operator[](const StoredName& name) { return try_emplace(name).first->second; }
    // The record of `name`; null when there is none.
    value_type* find(const StoredName& name)
    {
        return const_cast<value_type*>(static_cast<const decltype(m_records)&>(m_records).find(name));
    }

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    auto begin() { return m_records.begin(); }
    auto end() { return m_records.end(); }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    struct NameOf {
        const StoredName& operator()(const value_type& record) const { return record.first; }
    };
    // The bytes of the records' names; declared first, so it goes last.
    U_BlockArena m_names;
    U_PlaceTable<value_type, NameOf, StoredNameHash, StoredNameSame> m_records;
};
