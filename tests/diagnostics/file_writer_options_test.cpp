// The diagnostics file writer's filters and options: the hide decision
// (pragma flag, option `hidemacrowarnings`), the drops of `nogen` with the
// message filter and of quiet files, and the text forms of option
// `showalias`. The options are read once per process, so this program sets
// its command line once, before anything is sent.

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/product/C_Product.h"
#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_Output.h"
#include "diagnostics/StringPool.h"
#include "diagnostics/U_EntityDisplayName.h"
#include "diagnostics/U_MacroHistory.h"
#include "file_fixtures.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// A display name whose four forms differ.
class FourForms : public U_EntityDisplayName {
public:
    std::string name() const override { return "n"; }
    std::string kindName() const override { return "kn"; }
    std::string aliasName() const override { return "an"; }
    std::string aliasKindName() const override { return "akn"; }
    std::string extraName() const override { return "x"; }
};

// Message 5 in a macro expansion, message 13 (rejected by `nomsg`), message
// 6 in a quiet file, and message 7 with an instantiated-from location and
// two entity parameters.
TEST(WriterOptionsTest, HideDecisionFiltersAndAliasForms)
{
    TempDir dir;
    // The quiet-file test looks for the product's bin directory.
    setEnv(productBinVariable(C_Product("KVCPP")), dir.path().c_str());
    U_RefPtr<C_CmdArgs> cmd(new C_CmdArgs("KVCPP"));
    ASSERT_NE(cmd->options(), nullptr);
    C_Options& options = *cmd->options();
    options.hidemacrowarnings().setValue(true);
    options.showalias().setValue(true);
    options.nogen().setValue(true);
    std::vector<int> nomsg{13};
    options.nomsg().assign(nomsg);
    const U_Filename quietFile("/q/quiet.c", "/q/quiet.c");
    std::vector<U_Filename> quiet{quietFile};
    options.quiet().assign(quiet);
    cmd->makeCurrent();

    std::string path = dir.file("o.err");
    U_Filename main("/s.c", "s.c");
    U_LocationHandle plain = createLocation(main, 1, 0);
    U_RefPtr<U_MacroHistory> history(new U_MacroHistory(plain, StringPool::instance().intern("M"), nullptr));
    U_LocationHandle inMacro = createLocationWithInclLocAndMacroHist(U_LocationHandle(), main, 2, 0, history);
    U_RefPtr<U_EntityDisplayName> forms(new FourForms());
    U_LocationHandle instantiated = locationWithInstFromLoc(createLocation(main, 3, 0), plain, forms);

    openErrorFile(path);
    sendDiagnostic(U_RefPtr<M_Diagnostic>(new M_Diagnostic(5, inMacro)));
    sendDiagnostic(U_RefPtr<M_Diagnostic>(new M_Diagnostic(13, plain)));
    sendDiagnostic(U_RefPtr<M_Diagnostic>(new M_Diagnostic(6, createLocation(quietFile, 1, 0))));
    U_RefPtr<M_Diagnostic> entities(new M_Diagnostic(7, instantiated));
    entities->addEntityParam(forms, 0);
    entities->addEntityParam(forms, 1);
    sendDiagnostic(entities);
    // Every diagnostic that reached the output is counted, dropped or not.
    EXPECT_EQ(diagnosticsSentCount(), 4u);
    closeOutput();

    std::string bytes = readFile(path);
    std::string first = hexBytes(R"(
        08
        00 00 00 00  00 00 00 00 04 00 00 00 2f 73 2e 63 03 00 00 00 73 2e 63  02 00 00 00 00 00 00 00 04
        01 00 00 00  00 00 00 00 01 00 00 00 00 00 00 00 00    # macro node: location 1
        00 00 00 00 01 00 00 00 4d 00                          #   identifier "M", end
        05 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00        # message 5, flags: hidden (macro)
    )");
    std::string second = hexBytes(R"(
        08
        02 00 00 00  00 00 00 00  03 00 00 00 00 00 00 00 02   # location 2, file 0 known
        01 00 00 00 02 00 00 00 61 6e                          #   instantiated-from 1, alias "an"
        07 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00        # message 7, two parameters
        01 02 00 00 00 61 6e                                   # alias name
        01 03 00 00 00 61 6b 6e                                # alias kind name
    )");
    ASSERT_EQ(bytes.size(), 13 + first.size() + 4 + second.size() + 4) << toHex(bytes);
    EXPECT_EQ(toHex(bytes.substr(0, 13)), toHex(header(0x9300) + hexBytes("01 00 00 00 00")));
    EXPECT_EQ(toHex(bytes.substr(13, first.size())), toHex(first));
    EXPECT_EQ(toHex(bytes.substr(13 + first.size() + 4, second.size())), toHex(second));
    C_CmdArgs::resetCurrent();
}

} // namespace
