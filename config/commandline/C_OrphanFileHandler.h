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
    // The files from `first` on (up to the next run) have the output
    // directory numbered `directory`.
    struct DirectoryRun {
        std::size_t first;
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

        const_iterator(const C_OrphanFileHandler& files, std::size_t at) : m_files(&files), m_at(at), m_run(0) {}
        reference operator*() const
        {
            return Entry{m_files->m_files[m_at], *m_files->m_directories[m_files->m_runs[m_run].directory]};
        }
        const_iterator& operator++()
        {
            ++m_at;
            if (m_run + 1 < m_files->m_runs.size() && m_files->m_runs[m_run + 1].first == m_at)
                ++m_run;
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }

    private:
        const C_OrphanFileHandler* m_files;
        std::size_t m_at;
        std::size_t m_run;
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
    // Lets go of the set of names taken (one slot per file), which only
    // finds a file named twice; a later file is checked against the files
    // recorded.
    void allTaken() override { m_named.clear(); }
    // The number of files.
    std::size_t count() const { return m_files.size(); }

    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_files.size()); }

private:
    // One entry per file (a run may name tens of thousands), in blocks that
    // are not copied as they fill; an output directory, usually the same for
    // all of them, is held once, and noted once per run of files that share it.
    std::deque<U_Filename> m_files;
    U_FilenameSet m_named;
    std::map<std::string, std::uint32_t> m_directoryNumbers;
    std::vector<const std::string*> m_directories;
    std::vector<DirectoryRun> m_runs;
    // The output directory of the last file named, as given and made absolute.
    std::string m_lastOutputGiven;
    std::string m_lastOutputFull;
    bool m_lastOutputKnown = false;
};
