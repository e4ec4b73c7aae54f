#pragma once
// Shared helpers of the option tests: environment for the product encoding,
// capture of the standard streams, lookup of options by long name, and
// reading a list of argument words into a command line.

#include "config/options/ArgumentReader.h"
#include "config/commandline/C_CmdArgs.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/commandline/CurrentCommandLine.h"
#include "config/options/C_Options.h"
#include "config/options/C_OrphanHandler.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/SelectedProductRow.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace options_test {

// Sets the products' bin-directory variables to a fresh temporary directory
// (the product encoding is read from there) and LANG to "C", so that the
// tests do not depend on the machine's environment.
class ProductEnvironment {
public:
    ProductEnvironment()
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("sedimark-options-" + std::to_string(processId()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(m_dir);
        for (const char* variable : {"KVCPPBIN", "KVCBIN", "KVDBIN", "KVJBIN"})
            setEnv(variable, m_dir.string().c_str());
        setEnv("LANG", "C");
        resetInstallationLanguageCache();
    }
    ~ProductEnvironment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// Redirects a standard stream into a string while it lives.
class Capture {
public:
    explicit Capture(std::ostream& stream) : m_stream(stream), m_saved(stream.rdbuf(m_buffer.rdbuf())) {}
    ~Capture() { m_stream.rdbuf(m_saved); }
    std::string text() const { return m_buffer.str(); }

private:
    std::ostream& m_stream;
    std::ostringstream m_buffer;
    std::streambuf* m_saved;
};

// Records the non-option words.
class RecordingHandler : public C_OrphanHandler {
public:
    void handle(C_CmdArgs*, const std::string& word) override { words.push_back(word); }
    bool empty() override { return words.empty(); }
    std::vector<std::string> words;
};

// The option of a set by its long name (every member, whatever the product).
inline C_OptionBase* optionByName(C_Options& options, const std::string& name)
{
    static const std::map<std::string, C_OptionBase* (C_Options::*)()> members = {
#define SEDIMARK_OPTION_ENTRY(kind, id, longName, def, products, listing, names) {longName, &C_Options::id##Base},
#include "config/options/OptionList.def"
    };
    auto found = members.find(name);
    return found == members.end() ? nullptr : (options.*(found->second))();
}

// The words as an argument stream: one word per line.
inline std::string asLines(const std::vector<std::string>& words)
{
    std::string lines;
    for (const std::string& word : words)
        lines += word + "\n";
    return lines;
}

} // namespace options_test
