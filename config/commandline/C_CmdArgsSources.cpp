// Reading a command line's argument sources: the rest of the product's
// configuration file, the rc file and the command-line words, stacked so that
// they are read in that order, with via and list files read where named.

#include "config/commandline/C_CmdArgs.h"

#include "config/sources/C_ArgvSource.h"
#include "config/sources/C_CmdArgStreamBuffer.h"
#include "config/sources/C_FileSource.h"
#include "config/options/C_Options.h"
#include "config/commandline/CommandLineFiles.h"
#include "config/configfile/ConfigFileReader.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/files/FileUtils.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/ProductEnvironment.h"
#include "config/files/TranslatedFile.h"
#include "config/files/U_Filename.h"
#include "platform/FileSystem.h"

#include <istream>

void C_CmdArgs::parse(C_OrphanHandler* handler)
{
    // Variables are substituted in every file source; the stack releases
    // whatever sources are left on it when the parse ends.
    C_ArgSourceStack stack;
    stack.substitute = true;
    loadSources(handler, stack);
}

void C_CmdArgs::loadSources(C_OrphanHandler* handler, C_ArgSourceStack& stack)
{
    // A command line is read at most once; one without a known product has
    // no sources and no options.
    if (m_sourcesLoaded || !m_product.known() || !m_options) return;

    const EncodingKind encoding = productEncoding(m_product);
    // Fails before any argument is read when no temporary directory is usable.
    const std::string temporaryDirectory = findTempDir(m_product);
    const char* binDir = getEnv(productBinVariable(m_product));
    const std::string directory = binDir ? binDir : "";
    const std::string lowerName = productLowerName(m_product);
    U_CountedPtr<TranslatedFile> configRest =
        readConfigFile(encoding, temporaryDirectory, directory.c_str(), lowerName.c_str(),
                       configSectionTableForRow(m_product.row()), true);

    clearCommandLineFiles();

    // Last in, first out: configuration file rest, rc file, command line.
    stack.push(new C_ArgvSource(m_product, m_words));
    stack.push(new C_FileSource(m_product, rcFilePath(m_product), encoding, temporaryDirectory));
    if (configRest.isSet()) stack.push(new C_FileSource(m_product, configRest));

    C_CmdArgStreamBuffer buffer(m_product, &stack, encoding, temporaryDirectory);
    std::istream stream(&buffer);
    parseStream(stream, handler);
    m_sourcesLoaded = true;

    // The cross-module analysis file counts as named on the command line.
    const C_OptionFilename& crossModule = m_options->crossmoduleanalysisfile();
    if (crossModule.given() && !crossModule.value().empty())
        addCommandLineFile(makeFileIdentity(normalizeFilename(crossModule.value())));
}
