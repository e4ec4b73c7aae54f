// The encoding named by option `encoding` (not read by a run).

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"
#include "config/product/InstallationLanguage.h"

// When the option's name gives eceNone, a product whose encoding is eceUTF still yields eceUTF.
// Any other result of the name is returned as it is.
EncodingKind optionEncoding(const C_CmdArgs& commandLine)
{
    const C_Options* options = commandLine.options();
    EncodingKind kind = encodingFromName(options ? options->encoding().cStr() : nullptr);
    if (kind == eceNone && productEncoding(commandLine.product()) == eceUTF) kind = eceUTF;
    return kind;
}

EncodingKind optionEncoding()
{
    const C_CmdArgs* current = C_CmdArgs::current();
    // Without a current command line, only the current product's encoding decides.
    if (current == nullptr) return productEncoding() == eceUTF ? eceUTF : eceNone;
    return optionEncoding(*current);
}
