#pragma once
// The per-file record of what the diff tool reported: for each file name the
// change-command lines the diff step accepted, in order, and a date. It can
// also be written as an XML patch file.

#include <map>
#include <ostream>
#include <string>
#include <vector>

class PatchHandler {
public:
    // The lines of one file, in the order added: one block for all of them
    // (a change command is short enough to sit inside its string).
    using Lines = std::vector<std::string>;
    struct FileEntry {
        Lines lines;
        std::string date;
    };

    PatchHandler() = default;
    virtual ~PatchHandler() = default;

    // The handler holds an entry for the name.
    bool hasFile(const std::string& name) const;
    // Adds an empty entry unless there is one (then nothing changes).
    void addFile(const std::string& name);
    // Removes the name's entry when there is one; marks the handler modified.
    void removeFile(const std::string& name);
    // Appends a line to the name's entry (created when missing).
    void addPatch(const std::string& name, const std::string& line);
    // Sets the entry's date (entry created when missing).
    void setDate(const std::string& name, const std::string& date);
    // A copy of the entry's date (an empty entry is left behind when missing).
    std::string date(const std::string& name);
    // Empties the entry's lines and date.
    void resetFile(const std::string& name);
    // The entry's lines, first and past-the-last (entry created when missing).
    Lines::const_iterator patchesBegin(const std::string& name);
    Lines::const_iterator patchesEnd(const std::string& name);
    // Sets the entry's date and appends the lines; not counted as a change.
    virtual void setFilePatches(const std::string& name, const std::string& date,
                                const std::vector<std::string>& lines);
    // Removes every entry.
    virtual void clear();

    bool modified() const { return m_modified; }
    const std::map<std::string, FileEntry>& files() const { return m_files; }
    const std::string& sname() const { return m_sname; }
    const std::string& sdate() const { return m_sdate; }

private:
    FileEntry& entry(const std::string& name) { return m_files[name]; }

    std::map<std::string, FileEntry> m_files;
    bool m_modified = false;
    std::string m_sname;
    std::string m_sdate;
};
