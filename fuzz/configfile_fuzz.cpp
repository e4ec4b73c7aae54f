// Fuzz target for the configuration-file reader: the first byte chooses the
// product (its section table), the file's encoding and whether variables
// are substituted; the rest is the file. Its settings part is read, then the
// words after the "options" line, as the run frame reads them. Checked: no
// crash, no error but the reader's own, and a bounded number of words.

#include "FuzzSupport.h"

#include "config/sources/ArgumentSources.h"
#include "config/product/C_Product.h"
#include "config/configfile/ConfigFileReader.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/files/TranslatedFile.h"
#include "core/U_Exception.h"
#include "platform/FileSystem.h"

using fuzzsupport::require;

using fuzzsupport::kEncodings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string directory = fuzzsupport::workDirectory("configfile");
    static const bool ready = (fuzzsupport::setArgumentFileEnvironment(directory), true);
    (void)ready;
    fuzzsupport::silenceStreams();

    fuzzsupport::Input input(data, size);
    const unsigned selector = input.byte();
    const int row = static_cast<int>(selector % productCount);
    const EncodingKind encoding = kEncodings[(selector / productCount) % 7];
    const bool substitute = selector & 0x80;
    const std::string text = input.rest();
    fuzzsupport::writeFile(directory + "/f.cfg", text);

    const C_Product product(productTable()[row].name);
    try {
        U_CountedPtr<TranslatedFile> file =
            readConfigFile(encoding, directory, directory.c_str(), "f", configSectionTableForRow(row), substitute);
        C_FileSource rest(product, file);
        std::size_t words = 0;
        while (!rest.next(substitute).empty()) {
            ++words;
            // Substitution can lengthen the text, but a word is never empty.
            require(words <= text.size() + 1, "words bounded");
        }
    } catch (const U_UserException&) {
        // A translation error of the file: reported by the caller.
    }
    return 0;
}
