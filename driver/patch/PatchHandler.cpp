/*
 * Stores each file's date and lines in a map keyed by name. Access goes through entry(), whose
 * operator[] inserts a missing name, so even reads such as date() or patchesBegin() add entries.
 * The modified flag is only ever set, never cleared here, and setFilePatches and clear leave it
 * untouched.
 */
#include "driver/patch/PatchHandler.h"

bool PatchHandler::hasFile(const std::string& name) const
{
    return m_files.count(name) != 0;
}

void PatchHandler::addFile(const std::string& name)
{
    if (m_files.emplace(name, FileEntry()).second)
        m_modified = true;
}

void PatchHandler::removeFile(const std::string& name)
{
    m_files.erase(name);
    // The flag is set even when no entry was erased.
    m_modified = true;
}

void PatchHandler::addPatch(const std::string& name, const std::string& line)
{
    entry(name).lines.push_back(line);
    m_modified = true;
}

void PatchHandler::setDate(const std::string& name, const std::string& date)
{
    entry(name).date = date;
    m_modified = true;
}

std::string PatchHandler::date(const std::string& name)
{
    return entry(name).date;
}

void PatchHandler::resetFile(const std::string& name)
{
    FileEntry& file = entry(name);
    file.lines.clear();
    file.date.clear();
    m_modified = true;
}

// Both ends create the entry when missing; a later addPatch on the same name can reallocate the
// vector and invalidate them.
PatchHandler::Lines::const_iterator PatchHandler::patchesBegin(const std::string& name)
{
    return entry(name).lines.cbegin();
}

PatchHandler::Lines::const_iterator PatchHandler::patchesEnd(const std::string& name)
{
    return entry(name).lines.cend();
}

void PatchHandler::setFilePatches(const std::string& name, const std::string& date,
                                  const std::vector<std::string>& lines)
{
    FileEntry& file = entry(name);
    file.date = date;
    // Existing lines stay ahead of the new ones; only the date is replaced.
    file.lines.insert(file.lines.end(), lines.begin(), lines.end());
}

void PatchHandler::clear()
{
    m_files.clear();
}
