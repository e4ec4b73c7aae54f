// Fuzz target for the argument reader: the first byte chooses the product;
// the rest is the argument stream (one word per line), as the run frame
// hands it over. Via and list files may be named: the working directory
// holds a few small ones (one names itself), and '/' in the input is read as
// '_' so that nothing outside that directory is opened. Checked: no crash,
// and no error but the argument reader's own configuration errors.

#include "FuzzSupport.h"

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_OrphanHandler.h"
#include "config/product/C_Product.h"
#include "config/product/InstallationLanguage.h"
#include "core/U_Exception.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <sstream>

namespace {

class CountingHandler : public C_OrphanHandler {
public:
    void handle(C_CmdArgs*, const std::string&) override { ++count; }
    bool empty() override { return count == 0; }
    std::size_t count = 0;
};

void setUp(const std::string& directory)
{
    fuzzsupport::setProductEnvironment(directory);
    resetInstallationLanguageCache();
    fuzzsupport::writeFile(directory + "/v", "-tab 3 -nomsg 1-5,9\n-via w a.c\n");
    fuzzsupport::writeFile(directory + "/w", "\"b c.c\" -list l\n");
    fuzzsupport::writeFile(directory + "/l", "d.c\ne.c\n");
    fuzzsupport::writeFile(directory + "/r", "-via r\n");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string directory = fuzzsupport::workDirectory("arguments");
    static const bool ready = (setUp(directory), true);
    (void)ready;
    fuzzsupport::silenceStreams();

    fuzzsupport::Input input(data, size);
    const int row = input.byte() % productCount;
    std::string text = input.rest();
    std::replace(text.begin(), text.end(), '/', '_');

    U_RefPtr<C_CmdArgs> cmdArgs(new C_CmdArgs(productTable()[row].name));
    CountingHandler handler;
    std::istringstream stream(text);
    try {
        cmdArgs->parseStream(stream, &handler);
    } catch (const U_UserException&) {
        // Raised under errorinvalidcfgarg / errorinvalidcfgvalue, or by a via
        // file that cannot be read: the run frame reports these.
    }
    return 0;
}
