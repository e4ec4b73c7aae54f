// Fuzz target for the word reader of argument files (rc, via and list files
// and the rest of the configuration file): the first byte chooses the file's
// encoding and whether variables are substituted; the rest is the file. The
// words are read straight from the bytes and through an argument source over
// the file (translated from its encoding). Checked: no crash; without
// substitution the words together are no longer than the file, and no word
// is empty or holds a line end.

#include "FuzzSupport.h"

#include "config/sources/ArgumentSources.h"
#include "config/product/C_Product.h"
#include "config/sources/WordReader.h"
#include "core/U_Exception.h"
#include "platform/FileSystem.h"

#include <cstdio>

using fuzzsupport::require;

namespace {

using fuzzsupport::kEncodings;

void readDirectly(const std::string& text, bool substitute)
{
    if (text.empty()) return;
    std::FILE* file = ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!file) return;
    WordReader reader;
    std::size_t total = 0;
    std::size_t words = 0;
    for (;;) {
        const std::string word = reader.readWord(file, substitute);
        if (word.empty()) break;
        total += word.size();
        ++words;
        require(words <= text.size(), "words bounded");
        if (!substitute) {
            require(word.find('\n') == std::string::npos, "no line end in a word");
            require(total <= text.size(), "words no longer than the file");
        }
    }
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string directory = fuzzsupport::workDirectory("argfile");
    static const bool ready = (fuzzsupport::setArgumentFileEnvironment(directory), true);
    (void)ready;
    fuzzsupport::silenceStreams();

    fuzzsupport::Input input(data, size);
    const unsigned selector = input.byte();
    const EncodingKind encoding = kEncodings[selector % 7];
    const bool substitute = selector & 0x80;
    const std::string text = input.rest();

    readDirectly(text, substitute);

    const std::string path = directory + "/args";
    fuzzsupport::writeFile(path, text);
    const C_Product product(productTable()[selector % productCount].name);
    try {
        C_FileSource source(product, path, encoding, directory);
        std::size_t words = 0;
        while (!source.next(substitute).empty()) require(++words <= 4 * text.size() + 4, "words bounded");
    } catch (const U_UserException&) {
        // A file that cannot be translated: reported by the caller.
    }
    return 0;
}
