/*
 * Holds the list option kinds, each keeping its values in a vector next to a C_CStringArray cache.
 * Every change to the values drops the cache first, and cArray rebuilds it from the current values
 * on its next call, so arrays handed out earlier are freed by any change. File names are converted
 * and normalised once, on entry, through fileOf; integer lists take their numbers from
 * parseNumberRanges.
 */
#include "config/options/C_OptionListKinds.h"

#include "config/options/ArgumentReader.h"
#include "config/options/C_Options.h"
#include "config/options/CurrentOptionSet.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/options/NumberRanges.h"

#include <cstring>

char** C_CStringArray::build(const std::vector<std::string>& texts)
{
    drop();
    m_copies.reserve(texts.size());
    // One slot per text plus the closing null: two texts give {p0, p1, nullptr}.
    m_pointers.reserve(texts.size() + 1);
    for (const std::string& text : texts) {
        std::unique_ptr<char[]> copy(new char[text.size() + 1]);
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        // The pointer is taken before the unique_ptr is moved; the heap block itself does not
        // move, so the pointer stays valid while m_copies holds it.
        m_pointers.push_back(copy.get());
        m_copies.push_back(std::move(copy));
    }
    m_pointers.push_back(nullptr);
    return m_pointers.data();
}

void C_CStringArray::drop()
{
    m_pointers.clear();
    m_copies.clear();
}

void C_CStringArray::swap(C_CStringArray& other) noexcept
{
    m_copies.swap(other.m_copies);
    m_pointers.swap(other.m_pointers);
}

// ---- C_OptionStringList

std::string C_OptionStringList::asText() const
{
    std::string text;
    for (const std::string& value : m_values)
        text += value + ", ";
    return text;
}

void C_OptionStringList::reset()
{
    m_cArray.drop();
    m_values.clear();
}

bool C_OptionStringList::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    append(text);
    return true;
}

void C_OptionStringList::append(const std::string& value)
{
    m_cArray.drop();
    m_values.push_back(value);
}

char** C_OptionStringList::cArray()
{
    if (m_values.empty()) return nullptr;
    if (!m_cArray.built()) m_cArray.build(m_values);
    return m_cArray.data();
}

void C_OptionStringList::replace(std::size_t position, const std::string& value)
{
    m_cArray.drop();
    // at() raises std::out_of_range for a position past the end, after the cache has been dropped.
    m_values.at(position) = value;
}

void C_OptionStringList::assign(char** strings)
{
    m_cArray.drop();
    m_values.clear();
    for (char** s = strings; s != nullptr && *s != nullptr; ++s)
        m_values.emplace_back(*s);
}

// ---- C_OptionFilenameList

U_Filename C_OptionFilenameList::fileOf(const std::string& name)
{
    return makeFileIdentity(normalizeFilename(fromProductEncoding(name)));
}

std::string C_OptionFilenameList::asText() const
{
    return asTextFor(nullptr);
}

std::string C_OptionFilenameList::asTextFor(const C_Options* options) const
{
    std::string text;
    for (const U_Filename& file : m_values) {
        // With no set of its own the list follows the current command line;
        // `expandfilenames` is on by default, also before there is one.
        const C_Options* shownBy = options ? options : currentOptionSet();
        const std::string shown = shownBy ? filenameForOutput(*shownBy, file) : filenameForOutput(true, file);
        text += toProductEncoding(shown) + ", ";
    }
    return text;
}

void C_OptionFilenameList::reset()
{
    m_cArray.drop();
    m_values.clear();
}

bool C_OptionFilenameList::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    // The file is built before the cache is dropped, so a conversion error from fileOf leaves both
    // the list and the cache as they were.
    U_Filename file = fileOf(text);
    m_cArray.drop();
    m_values.push_back(file);
    return true;
}

char** C_OptionFilenameList::cArray()
{
    if (m_values.empty()) return nullptr;
    if (!m_cArray.built()) {
        std::vector<std::string> named;
        named.reserve(m_values.size());
        for (const U_Filename& file : m_values)
            named.push_back(toProductEncoding(file.givenPath()));
        m_cArray.build(named);
    }
    return m_cArray.data();
}

void C_OptionFilenameList::replace(std::size_t position, const std::string& name)
{
    U_Filename file = fileOf(name);
    m_cArray.drop();
    m_values.at(position) = file;
}

void C_OptionFilenameList::assign(char** names)
{
    std::vector<U_Filename> files;
    // All names are converted before anything changes, so a failing conversion leaves the old list
    // and cache in place.
    for (char** s = names; s != nullptr && *s != nullptr; ++s)
        files.push_back(fileOf(*s));
    m_cArray.drop();
    m_values.swap(files);
}

void C_OptionFilenameList::assign(std::vector<U_Filename>& files)
{
    m_cArray.drop();
    m_values.clear();
    m_values.swap(files);
}

void C_OptionFilenameList::swapValues(C_OptionFilenameList& other)
{
    m_values.swap(other.m_values);
    m_cArray.swap(other.m_cArray);
}

void C_OptionFilenameList::takeOver(C_OptionFilenameList* other)
{
    if (other == nullptr || other == this) return;
    // swap exchanges name and given flag, swapValues the files and caches; `other` then holds this
    // option's former contents and is deleted with them.
    swap(*other);
    swapValues(*other);
    delete other;
}

// ---- C_OptionIntList

std::string C_OptionIntList::asText() const
{
    return integerListText(m_values);
}

bool C_OptionIntList::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    // parseNumberRanges adds to m_values, so a second occurrence extends the list instead of
    // replacing it: for "1,3-5" the list gains 1, 3, 4, 5.
    parseNumberRanges(text, m_values);
    return true;
}

void C_OptionIntList::assign(const int* values)
{
    m_values.clear();
    for (const int* v = values; v != nullptr && *v != 0; ++v)
        m_values.push_back(*v);
}

void C_OptionIntList::assign(std::vector<int>& values)
{
    m_values.clear();
    m_values.swap(values);
}

int* C_OptionIntList::terminatedArray()
{
    if (m_values.empty()) return nullptr;
    // The -1 stays in m_values, so a later call finds it last and adds no second one; it also
    // shows in values() and asText.
    if (m_values.back() != -1) m_values.push_back(-1);
    return m_values.data();
}
