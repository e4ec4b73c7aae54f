#pragma once
// The option kinds that collect values: every occurrence appends, in the
// order in which the arguments are read.

#include "config/options/C_OptionBase.h"
#include "config/files/U_Filename.h"
#include "core/U_Ref.h"

#include <memory>
#include <string>
#include <vector>

class C_Options;

// A null-terminated array of heap copies of strings, kept by a list option
// for callers that want C strings. Dropped whenever the list changes.
class C_CStringArray {
public:
    C_CStringArray() = default;
    C_CStringArray(const C_CStringArray&) = delete;
    C_CStringArray& operator=(const C_CStringArray&) = delete;

    bool built() const { return !m_pointers.empty(); }
    // Copies the texts and ends the array with a null entry.
    char** build(const std::vector<std::string>& texts);
    char** data() { return m_pointers.empty() ? nullptr : m_pointers.data(); }
    void drop();
    void swap(C_CStringArray& other) noexcept;

private:
    std::vector<std::unique_ptr<char[]>> m_copies;
    std::vector<char*> m_pointers;
};

// A list of texts, stored as typed.
class C_OptionStringList : public C_OptionBase {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    explicit C_OptionStringList(const std::string& longName) : C_OptionBase(longName) {}
    // Same name, given flag and values; no cached array.
    C_OptionStringList(const C_OptionStringList& other) : C_OptionBase(other), m_values(other.m_values) {}

    // Every value followed by ", " (the last one too); "" for an empty list.
    std::string asText() const override;
    void reset() override;
    // Appends the text. Raises C_ValueExpectedException when none follows.
    bool setFrom(std::istream& stream, bool* attached) override;

    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    bool empty() const { return m_values.empty(); }
    const std::vector<std::string>& values() const { return m_values; }
    // The values as a null-terminated C-string array owned by the option;
    // null for an empty list.
    char** cArray();
    // Overwrites the value at `position` (which must exist).
    void replace(std::size_t position, const std::string& value);
    // The strings of a null-terminated array; null or empty gives an empty list.
    void assign(char** strings);

protected:
    // Appends one value (drops the cached array).
    void append(const std::string& value);

private:
    std::vector<std::string> m_values;
    C_CStringArray m_cArray;
};

// A list of files, each stored as the U_Filename of the name read (converted
// from the product encoding, '\' made '/').
class C_OptionFilenameList : public C_OptionBase {
public:
    using const_iterator = std::vector<U_Filename>::const_iterator;

    explicit C_OptionFilenameList(const std::string& longName) : C_OptionBase(longName) {}
    C_OptionFilenameList(const C_OptionFilenameList& other) : C_OptionBase(other), m_values(other.m_values) {}

    // For every file its name for output under option `expandfilenames` of
    // the process-wide command line, in the product encoding, followed by
    // ", "; "" for an empty list.
    std::string asText() const override;
    // The same under the given option set (a command line's; null: under the
    // process-wide command line, as asText).
    virtual std::string asTextFor(const C_Options* options) const;
    void reset() override;
    // Appends the file. Raises C_ValueExpectedException when no name follows,
    // and what the encoding conversion raises.
    bool setFrom(std::istream& stream, bool* attached) override;

    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    bool empty() const { return m_values.empty(); }
    const std::vector<U_Filename>& values() const { return m_values; }
    // Paths as named, in the product encoding, null-terminated; null for an
    // empty list.
    char** cArray();
    // Puts the file of `name` (product encoding) at `position` (which must exist).
    void replace(std::size_t position, const std::string& name);
    // The files of a null-terminated array of names in the product encoding.
    void assign(char** names);
    // Takes over the files, leaving `files` empty.
    void assign(std::vector<U_Filename>& files);
    // Exchanges values and cached arrays.
    void swapValues(C_OptionFilenameList& other);
    // Exchanges contents with `other`, then destroys it.
    void takeOver(C_OptionFilenameList* other);

private:
    static U_Filename fileOf(const std::string& name);

    std::vector<U_Filename> m_values;
    C_CStringArray m_cArray;
};

// A list of integers, read as number lists and ranges ("1,3-5,9").
class C_OptionIntList : public C_OptionBase {
public:
    using const_iterator = std::vector<int>::const_iterator;

    explicit C_OptionIntList(const std::string& longName) : C_OptionBase(longName) {}

    // Runs of consecutive values as "first-last", single values alone,
    // separated by one blank, in stored order.
    std::string asText() const override;
    void reset() override { m_values.clear(); }
    // Appends the numbers of the text. Raises C_ValueExpectedException when
    // no text follows; the text itself never fails.
    bool setFrom(std::istream& stream, bool* attached) override;

    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    bool empty() const { return m_values.empty(); }
    const std::vector<int>& values() const { return m_values; }
    // The values of an array ended by a 0 entry (null gives an empty list).
    void assign(const int* values);
    // Takes over the values, leaving `values` empty.
    void assign(std::vector<int>& values);
    // Null for an empty list; otherwise appends -1 unless the last value is
    // -1 already (it stays in the list) and returns the values' storage.
    int* terminatedArray();

private:
    std::vector<int> m_values;
};
