/*
 * Keeps a fixed table of slots, each holding the last file asked about in that slot and its
 * answer; lookup calls compute only on a miss or when forced.
 */
#include "diagnostics/M_QuietFileMemo.h"

#include <cstdint>

std::size_t M_QuietFileMemo::slotOf(const U_Filename& file)
{
    const auto address = reinterpret_cast<std::uintptr_t>(file.fullPathString().entry());
    // An entry at address 4096 maps to 1024 mod 511 = 2.
    return static_cast<std::size_t>((address / 4) % slotCount);
}

bool M_QuietFileMemo::lookup(const U_Filename& file, bool always, const std::function<bool()>& compute)
{
    if (!file.fullPathString().isSet())
        return false;
    Entry& entry = m_entries[slotOf(file)];
    if (!always && entry.file.fullPathString() == file.fullPathString())
        return entry.result;
    const bool result = compute();
    entry.file = always ? U_Filename() : file;
    entry.result = result;
    return result;
}

void M_QuietFileMemo::clear()
{
    m_entries.fill(Entry());
}
