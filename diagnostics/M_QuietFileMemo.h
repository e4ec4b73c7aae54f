#pragma once
// The memo of quiet-file answers: 511 directly mapped slots keyed by the
// address of a file's interned full path, so a repeated question about the
// same file costs one pointer comparison and no text is hashed. Two files
// that map to the same slot push each other out.

#include "config/files/U_Filename.h"

#include <array>
#include <cstddef>
#include <functional>

class M_QuietFileMemo {
public:
    static constexpr std::size_t slotCount = 511;

    // The slot a file maps to: (address of its full-path entry / 4) mod 511.
    static std::size_t slotOf(const U_Filename& file);

    // The answer for `file`. A file with an empty full path is never quiet
    // and `compute` is not called. A slot holding the same file answers
    // from the memo unless `always` is set; otherwise `compute` gives the
    // answer, which the slot keeps. With `always` the slot keeps the answer
    // under an empty file, so it is never served while `always` is given.
    // An exception from `compute` leaves the slot as it was.
    bool lookup(const U_Filename& file, bool always, const std::function<bool()>& compute);

    // Every slot back to an empty file and false.
    void clear();

private:
    struct Entry {
        U_Filename file;
        bool result = false;
    };
    std::array<Entry, slotCount> m_entries;
};
