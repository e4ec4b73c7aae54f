/*
 * Builds, parses and installs a command line. A constructor stores the product and, for a known
 * product only, an option set; words are appended through setArguments and its siblings, each
 * clearing the parsed flag. parse makes a source stack, and loadSources reads the
 * configuration-file rest, the rc file and the words through one stream into parseStream, which
 * fills the option set and sets the parsed flag. makeCurrent stores a copy in a function-local
 * holder that current() reads and that the installed option-set reader consults. check turns an
 * unknown product, help, settings or a missing file into a configuration exception.
 */
#include "config/commandline/C_CmdArgs.h"

#include "config/commandline/CommandLineFiles.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/configfile/ConfigFileReader.h"
#include "config/configfile/ConfigSectionTable.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/files/FileUtils.h"
#include "config/files/TranslatedFile.h"
#include "config/files/U_Filename.h"
#include "config/options/ArgumentReader.h"
#include "config/options/C_Options.h"
#include "config/options/C_OrphanHandler.h"
#include "config/options/CurrentOptionSet.h"
#include "config/options/OptionListings.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/ProductEnvironment.h"
#include "config/product/SelectedProductRow.h"
#include "config/sources/ArgumentSources.h"
#include "config/sources/C_CmdArgStreamBuffer.h"
#include "config/files/TempDirectory.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <iostream>
#include <istream>

namespace {
// A function-local static, built on first use; it is the one slot that makeCurrent fills and
// resetCurrent empties.
U_RefPtr<C_CmdArgs>& currentHolder()
{
    static U_RefPtr<C_CmdArgs> holder;
    return holder;
}
} // namespace

// An unknown product gets no option set and its `words` are not stored, so options() stays null
// and valid() stays false.
C_CmdArgs::C_CmdArgs(const char* productWord, int count, char** words)
    : m_product(productWord), m_parsed(false), m_sourcesLoaded(false)
{
    if (m_product.known()) {
        m_options = new C_Options(this, m_product.row());
        setArguments(count, words);
    }
}

C_CmdArgs::C_CmdArgs(const C_Product& product) : m_product(product), m_parsed(false), m_sourcesLoaded(false)
{
    if (m_product.known()) m_options = new C_Options(this, m_product.row());
}

C_CmdArgs::C_CmdArgs(const char* productWord) : C_CmdArgs(productWord, 0, nullptr)
{
}

// The copy gets its own option set object made by copy construction, not a second reference to the
// source's one.
C_CmdArgs::C_CmdArgs(const C_CmdArgs& other)
    : U_Ref(), m_product(other.m_product), m_words(other.m_words), m_parsed(other.m_parsed),
      m_sourcesLoaded(other.m_sourcesLoaded)
{
    if (other.m_options) m_options = new C_Options(*other.m_options);
}

C_CmdArgs::~C_CmdArgs() = default;

void C_CmdArgs::setArguments(int count, char** words)
{
    m_parsed = false;
    // A null `words` appends nothing, and a null entry becomes an empty word: count 3 with {"a",
    // null, "b"} appends "a", "" and "b".
    for (int i = 0; words != nullptr && i < count; ++i)
        m_words.emplace_back(words[i] ? words[i] : "");
}

void C_CmdArgs::addArgument(const std::string& word)
{
    m_parsed = false;
    m_words.push_back(word);
}

void C_CmdArgs::setArgumentList(const std::vector<std::string>& words)
{
    m_parsed = false;
    m_words.insert(m_words.end(), words.begin(), words.end());
}

void C_CmdArgs::parseStream(std::istream& stream, C_OrphanHandler* handler)
{
    // Restores the selected row however the reading ends.
    struct RowGuard {
        int saved;
        ~RowGuard() { setSelectedProductRow(saved); }
    } guard{selectedProductRow()};
    // The reader works under the selected product row, so this product's row is selected first;
    // the guard puts the saved row back even when readArguments throws, and m_parsed then stays
    // false.
    setSelectedProductRow(m_product.row());
    m_parsed = false;
    readArguments(m_options.get(), m_product.row(), this, stream, handler);
    m_parsed = true;
}

void C_CmdArgs::makeCurrent() const
{
    // A copy is installed, so words added to this object or a later parse of it do not reach the
    // process-wide command line; the holder's previous reference is dropped by the assignment.
    currentHolder() = U_RefPtr<C_CmdArgs>(new C_CmdArgs(*this));
    setSelectedProductRow(m_product.row());
    // The reader looks up the current command line on every call instead of capturing one, so it
    // follows later makeCurrent and resetCurrent calls and yields null when none is current.
    installCurrentOptionSetReader([]() -> C_Options* {
        C_CmdArgs* current = C_CmdArgs::current();
        return current ? current->options() : nullptr;
    });
}

C_CmdArgs* C_CmdArgs::current()
{
    return currentHolder().get();
}

void C_CmdArgs::resetCurrent()
{
    currentHolder().reset();
}

void C_CmdArgs::check(C_OrphanHandler* handler, bool filesOptional)
{
    // Checked first because help and settings below read the option set; the message goes to
    // standard error and the exception carries an empty text.
    if (!m_product.known() || !m_options) {
        std::cerr << "\n\nERROR: This executable must not be renamed!\n\n" << std::flush;
        throw C_ConfigurationException(std::string());
    }
    if (m_options->help().value()) {
        makeCurrentAndPrintHelp();
        throw C_ConfigurationException(std::string());
    }
    // The listing is of current(), the command line made current, not of this object; with none
    // current printSettings prints nothing.
    if (m_options->settings().value()) {
        std::cout << "Current option settings:\n" << std::flush;
        // The listing goes to the C stream; keep both in step.
        printSettings(current(), stdout);
        std::fflush(stdout);
        throw C_ConfigurationException(std::string());
    }
    // Passing needs optional files or a handler holding at least one file; with files required, a
    // null handler always ends in the listing on standard error and the exception.
    if (filesOptional || (handler != nullptr && !handler->empty())) return;
    std::cerr << "Current option settings:\n" << std::flush;
    printSettings(current(), stderr);
    std::fflush(stderr);
    throw C_ConfigurationException(std::string());
}

void C_CmdArgs::makeCurrentAndPrintHelp() const
{
    makeCurrent();
    printHelpText();
}

void C_CmdArgs::makeCurrentAndPrintSettings() const
{
    makeCurrent();
    printSettings(current(), stdout);
    std::fflush(stdout);
}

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
    // An unset bin-directory variable gives an empty directory rather than an error here.
    const char* binDir = getEnv(productBinVariable(m_product));
    const std::string directory = binDir ? binDir : "";
    const std::string lowerName = productLowerName(m_product);
    U_CountedPtr<TranslatedFile> configRest =
        readConfigFile(encoding, temporaryDirectory, directory.c_str(), lowerName.c_str(),
                       configSectionTableForRow(m_product.row()), true);

    // Emptied before any word is read, so files of an earlier parse do not remain and handlers
    // that add files during this one start from an empty set.
    clearCommandLineFiles();

    // Last in, first out: configuration file rest, rc file, command line.
    stack.push(new C_ArgvSource(m_product, m_words));
    stack.push(new C_FileSource(m_product, rcFilePath(m_product), encoding, temporaryDirectory));
    if (configRest.isSet()) stack.push(new C_FileSource(m_product, configRest));

    C_CmdArgStreamBuffer buffer(m_product, &stack, encoding, temporaryDirectory);
    std::istream stream(&buffer);
    parseStream(stream, handler);
    // Told only after every source has been read; C_OrphanFileHandler then lets go of its set of
    // names taken.
    if (handler) handler->allTaken();
    // Set only after a successful read, so a parse that throws leaves the flag clear and a later
    // call reads all sources again.
    m_sourcesLoaded = true;

    // The cross-module analysis file counts as named on the command line.
    const C_OptionFilename& crossModule = m_options->crossmoduleanalysisfile();
    // given() alone is not enough: an option given with an empty value adds no file.
    if (crossModule.given() && !crossModule.value().empty())
        addCommandLineFile(makeFileIdentity(normalizeFilename(crossModule.value())));
}
