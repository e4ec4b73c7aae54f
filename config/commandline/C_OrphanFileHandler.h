#pragma once
// The source files named as arguments: each file once, in the order first
// named, with the output directory that was in force when it was named.

#include "config/options/C_OrphanHandler.h"
#include "config/files/U_Filename.h"
#include "core/U_FilenameSet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class C_OrphanFileHandler : public C_OrphanHandler {
    // A file as named: its identity and the number of its output directory.
    struct Named {
        U_Filename file;
        std::uint32_t directory;
    };

public:
    // One file: its identity and the absolute output directory.
    struct Entry {
        const U_Filename& first;
        const std::string& second;
    };

    // Walks the files in the order they were first named.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Entry;

        const_iterator(const C_OrphanFileHandler& files, std::deque<Named>::const_iterator at)
            : m_files(&files), m_at(at)
        {
        }
        reference operator*() const { return Entry{m_at->file, *m_files->m_directories[m_at->directory]}; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }

    private:
        const C_OrphanFileHandler* m_files;
        std::deque<Named>::const_iterator m_at;
    };

    C_OrphanFileHandler() = default;
    virtual ~C_OrphanFileHandler() = default;

    // Records the file that `word` (product encoding) names, made absolute,
    // and adds it to the command-line file set. The output directory is
    // outputPath(cmdArgs) made absolute. A file named before (the same
    // absolute path, ignoring ASCII letter case) keeps its first position and
    // directory. Raises what the encoding conversion raises.
    void handle(C_CmdArgs* cmdArgs, const std::string& word) override;
    // No file was recorded.
    bool empty() override { return m_files.empty(); }
    // The number of files.
    std::size_t count() const { return m_files.size(); }

    const_iterator begin() const { return const_iterator(*this, m_files.begin()); }
    const_iterator end() const { return const_iterator(*this, m_files.end()); }

private:
    // One entry per file (a run may name tens of thousands), in blocks that
    // are not copied as they fill; an output directory, usually the same for
    // all of them, is held once.
    std::deque<Named> m_files;
    U_FilenameSet m_named;
    std::map<std::string, std::uint32_t> m_directoryNumbers;
    std::vector<const std::string*> m_directories;
};
