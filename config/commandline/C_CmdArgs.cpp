#include "config/commandline/C_CmdArgs.h"

#include "config/options/ArgumentReader.h"
#include "config/errors/C_ConfigurationException.h"
#include "config/options/C_Options.h"
#include "config/options/C_OrphanHandler.h"
#include "config/options/OptionListings.h"

#include <cstdio>
#include <iostream>

namespace {
U_RefPtr<C_CmdArgs>& currentHolder()
{
    static U_RefPtr<C_CmdArgs> holder;
    return holder;
}

int& selectedRow()
{
    static int row = -1;
    return row;
}
} // namespace

int selectedProductRow()
{
    return selectedRow();
}

void setSelectedProductRow(int row)
{
    selectedRow() = row;
}

C_CmdArgs::C_CmdArgs(const char* productWord, int count, char** words)
    : m_product(productWord), m_parsed(false), m_sourcesLoaded(false)
{
    if (m_product.known()) {
        m_options = new C_Options(this);
        setArguments(count, words);
    }
}

C_CmdArgs::C_CmdArgs(const C_Product& product) : m_product(product), m_parsed(false), m_sourcesLoaded(false)
{
    if (m_product.known()) m_options = new C_Options(this);
}

C_CmdArgs::C_CmdArgs(const char* productWord) : C_CmdArgs(productWord, 0, nullptr)
{
}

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
    setSelectedProductRow(m_product.row());
    m_parsed = false;
    processArguments(this, stream, handler);
    m_parsed = true;
}

void C_CmdArgs::makeCurrent() const
{
    currentHolder() = U_RefPtr<C_CmdArgs>(new C_CmdArgs(*this));
    setSelectedProductRow(m_product.row());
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
    if (!m_product.known() || !m_options) {
        std::cerr << "\n\nERROR: This executable must not be renamed!\n\n" << std::flush;
        throw C_ConfigurationException(std::string());
    }
    if (m_options->help().value()) {
        makeCurrentAndPrintHelp();
        throw C_ConfigurationException(std::string());
    }
    if (m_options->settings().value()) {
        std::cout << "Current option settings:\n" << std::flush;
        // The listing goes to the C stream; keep both in step.
        printSettings(stdout);
        std::fflush(stdout);
        throw C_ConfigurationException(std::string());
    }
    if (filesOptional || (handler != nullptr && !handler->empty())) return;
    std::cerr << "Current option settings:\n" << std::flush;
    printSettings(stderr);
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
    printSettings(stdout);
    std::fflush(stdout);
}
