#pragma once
// The source files named as arguments: each file once, in the order first
// named, with the output directory that was in force when it was named.

#include "config/options/C_OrphanHandler.h"
#include "config/files/U_Filename.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class C_OrphanFileHandler : public C_OrphanHandler {
    using FileMap = std::map<U_Filename, std::string>;

public:
    // One file: its identity and the absolute output directory.
    using Entry = FileMap::value_type;

    // Walks the files in the order they were first named.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        explicit const_iterator(std::vector<FileMap::const_iterator>::const_iterator at) : m_at(at) {}
        reference operator*() const { return **m_at; }
        pointer operator->() const { return &**m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }

    private:
        std::vector<FileMap::const_iterator>::const_iterator m_at;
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
    std::size_t count() const { return m_order.size(); }

    const_iterator begin() const { return const_iterator(m_order.begin()); }
    const_iterator end() const { return const_iterator(m_order.end()); }

private:
    FileMap m_files;
    std::vector<FileMap::const_iterator> m_order;
};
