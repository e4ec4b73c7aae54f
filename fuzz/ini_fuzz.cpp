// Fuzz target for the ".ini" reader: the input is the file; the sections
// and keys asked for are fixed ones and the first of each the file names.
// Checked: no crash; a value found is trimmed, holds no line end and is a
// piece of the file.

#include "FuzzSupport.h"

#include "platform/IniFile.h"

#include <vector>

using fuzzsupport::require;

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The first "[name]" and the first "key=" of the text (raw).
void namesIn(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys)
{
    const std::string::size_type open = text.find('[');
    if (open != std::string::npos) {
        const std::string::size_type close = text.find(']', open);
        sections.push_back(text.substr(open + 1, close == std::string::npos ? 16 : close - open - 1));
    }
    const std::string::size_type equals = text.find('=');
    if (equals != std::string::npos) {
        const std::string::size_type lineStart = text.rfind('\n', equals);
        const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        keys.push_back(text.substr(from, equals - from));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::workDirectory("ini") + "/f.ini";
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::writeFile(path, text);

    std::vector<std::string> sections = {"Japanese", "japanese", ""};
    std::vector<std::string> keys = {"ODL_LANG", "odl_lang", ""};
    namesIn(text, sections, keys);
    const std::string fallback = "\x01" "default";
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            const std::string value = readIniString(path, section, key, fallback);
            if (value == fallback) continue;
            require(value.find('\n') == std::string::npos, "no line end in a value");
            require(value.empty() || (!isBlank(value.front()) && !isBlank(value.back())), "value trimmed");
            require(text.find(value) != std::string::npos, "value is a piece of the file");
        }
    }
    return 0;
}
