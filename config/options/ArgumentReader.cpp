/*
 * Reads argument words line by line and matches each option word against a product's name table.
 * Binary search finds the group for the word's first letter, and the longest name that begins the
 * word wins. The text after that name is the value; when there is none, the option reads from the
 * stream itself. Unknown options and bad values are reported or raised depending on two options.
 */
#include "config/options/ArgumentReader.h"

#include "config/errors/ConfigurationErrors.h"
#include "config/options/C_OrphanHandler.h"
#include "config/options/C_Options.h"
#include "config/options/CompareNoCase.h"

#include <cstring>
#include <iostream>
#include <sstream>

namespace {
// Tables are grouped by first character; the groups are found comparing
// first characters as signed chars. Only ASCII names occur, so the order
// agrees with the tables' byte order.
bool firstCharLess(const OptionNameEntry& entry, signed char c)
{
    return static_cast<signed char>(entry.name[0]) < c;
}

bool charLessFirst(signed char c, const OptionNameEntry& entry)
{
    return c < static_cast<signed char>(entry.name[0]);
}
} // namespace

C_OptionBase* findOptionIn(C_Options* options, const char* argument, int& matched, const OptionNameEntry* table,
                           std::uint32_t count)
{
    matched = 0;
    if (options == nullptr || argument == nullptr || table == nullptr) return nullptr;
    const signed char first = static_cast<signed char>(asciiToLower(argument[0]));
    const OptionNameEntry* end = table + count;
    // low..high is the run of entries sharing that first character; an empty run leaves the loop
    // idle and the result null.
    const OptionNameEntry* low = std::lower_bound(table, end, first, firstCharLess);
    const OptionNameEntry* high = std::upper_bound(low, end, first, charLessFirst);
    const std::size_t argumentLength = std::strlen(argument);
    const OptionNameEntry* kept = nullptr;
    std::size_t keptLength = 0;
    for (const OptionNameEntry* entry = low; entry != high; ++entry) {
        const std::size_t length = std::strlen(entry->name);
        // Names longer than the word cannot begin it, and names no longer than the one kept cannot
        // win. With "via" and "v" both matching "viafile", "via" is kept and matched is 3; of
        // equal names the first stays.
        if (length > argumentLength || length <= keptLength) continue;
        if (compareNoCase(argument, entry->name, length) == 0) {
            kept = entry;
            keptLength = length;
        }
    }
    if (kept == nullptr) return nullptr;
    matched = static_cast<int>(keptLength);
    return applyOptionEntry(*kept, *options);
}

C_OptionBase* findOptionIn(C_Options* options, const char* argument, int& matched, const OptionNameTable& table)
{
    return findOptionIn(options, argument, matched, table.entries, table.count);
}

void readOptionValue(std::string& value, const std::string& optionName, std::istream& stream)
{
    if (!std::getline(stream, value)) throw C_ValueExpectedException(optionName);
    // Only one '=' is removed: the line "==x" gives "=x".
    if (!value.empty() && value[0] == '=') value.erase(0, 1);
}

namespace {
bool optionOn(C_Options* options, C_OptionBool& (C_Options::*option)())
{
    // A null option set counts as off, so errors are then only reported.
    return options != nullptr && (options->*option)().value();
}

void applyOption(C_OptionBase* option, const std::string& rest, std::istream& stream)
{
    if (rest.empty()) {
        bool attached = false;
        option->process(stream, &attached);
        return;
    }
    const std::string longName = option->name();
    auto* via = dynamic_cast<C_OptionVia*>(option);
    // Only via and list options take the remainder as a file name directly; other options parse it
    // from a one-line stream flagged as attached.
    if (via != nullptr && (longName == "via" || longName == "list")) {
        // The file name exactly as written: a leading "=" stays part of it.
        processVia(via, rest.c_str(), stream);
        return;
    }
    std::istringstream attachedStream(rest);
    bool attached = true;
    option->process(attachedStream, &attached);
}
} // namespace

namespace {
// Lets an error raised inside the stream's buffer (a source that cannot be
// read or translated) reach the caller instead of only marking the stream
// bad; restores the stream's exception mask on the way out.
class RethrowBufferErrors {
public:
    explicit RethrowBufferErrors(std::istream& stream) : m_stream(stream), m_mask(stream.exceptions())
    {
        // The mask is left unchanged on a stream that is already bad, since adding badbit to the
        // mask would throw at once.
        if (!stream.bad()) stream.exceptions(m_mask | std::ios::badbit);
    }
    ~RethrowBufferErrors()
    {
        // Swallowed because a destructor that throws during unwinding ends the program.
        try {
            m_stream.exceptions(m_mask);
        } catch (...) {
        }
    }

private:
    std::istream& m_stream;
    std::ios::iostate m_mask;
};
} // namespace

void readArguments(C_Options* options, int productRow, C_CmdArgs* commandLine, std::istream& stream,
                   C_OrphanHandler* handler)
{
    RethrowBufferErrors rethrow(stream);
    std::string word;
    while (std::getline(stream, word)) {
        // An empty line also counts as a non-option word and goes to the handler.
        if (word.empty() || word[0] != '-') {
            if (handler != nullptr) handler->handle(commandLine, word);
            continue;
        }
        const OptionNameTable table = optionNameTableA(productRow);
        int matched = 0;
        C_OptionBase* option = findOptionIn(options, word.c_str() + 1, matched, table);
        if (option == nullptr) {
            C_InvalidArgException error(word);
            // The option is tested for each word, so an earlier word in the same stream can turn
            // it on for later ones.
            if (optionOn(options, &C_Options::errorinvalidcfgarg)) throw error;
            std::cerr << error.what();
            continue;
        }
        // rest skips the '-' and the matched name: "-viafile.txt" gives "file.txt", while "-via"
        // gives "" and the option reads its value from the stream.
        const std::string rest = word.substr(1 + static_cast<std::size_t>(matched));
        try {
            applyOption(option, rest, stream);
        } catch (const C_InvalidArgValueException& error) {
            // Only these two value errors are softened; any other exception leaves the loop.
            if (optionOn(options, &C_Options::errorinvalidcfgvalue)) throw;
            std::cerr << error.what();
        } catch (const C_ValueExpectedException& error) {
            if (optionOn(options, &C_Options::errorinvalidcfgvalue)) throw;
            std::cerr << error.what();
        }
    }
}
