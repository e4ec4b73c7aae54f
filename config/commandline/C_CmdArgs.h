#pragma once
// One command line of an analyser-family program: the product it was started
// for, the words after the product argument, and the option set filled from
// every argument source. After a successful parse the driver installs a copy
// as the process-wide current command line, through which the rest of the
// program reads option values.

#include "config/product/C_Product.h"
#include "core/U_Ref.h"

#include <istream>
#include <string>
#include <vector>

class C_Options;
class C_OrphanHandler;
struct C_ArgSourceStack;

class C_CmdArgs : public U_Ref {
public:
    // The run frame's form: the product from `productWord` (a known product
    // becomes the current product); for a known product an option set and
    // the `count` words; for an unknown one neither.
    C_CmdArgs(const char* productWord, int count, char** words);
    // The product; an option set for a known product; no words.
    explicit C_CmdArgs(const C_Product& product);
    explicit C_CmdArgs(const char* productWord);
    // Copies product, words and flags and gives the copy its own copy of the
    // option set (none when the source has none).
    C_CmdArgs(const C_CmdArgs& other);
    C_CmdArgs& operator=(const C_CmdArgs&) = delete;
    ~C_CmdArgs() override;

    const C_Product& product() const { return m_product; }
    const std::vector<std::string>& words() const { return m_words; }
    // The option set; null for a product that the table does not hold.
    C_Options* options() const { return m_options.get(); }
    // The product is known and the arguments were parsed.
    bool valid() const { return m_product.known() && m_parsed; }
    bool parsed() const { return m_parsed; }
    bool sourcesLoaded() const { return m_sourcesLoaded; }

    // Each clears the parsed flag and appends words, unconverted, in order.
    void setArguments(int count, char** words);
    void addArgument(const std::string& word);
    void setArgumentList(const std::vector<std::string>& words);

    // Reads every argument source once (configuration file rest, rc file,
    // command line; via and list files where named) into the option set,
    // handing non-option words to `handler`. Errors of the reader, the
    // sources and the configuration file propagate unchanged.
    void parse(C_OrphanHandler* handler);
    // The body of parse over a given source stack; does nothing when the
    // sources were loaded already.
    void loadSources(C_OrphanHandler* handler, C_ArgSourceStack& stack);
    // Reads the argument stream (one word per line) into the option set with
    // the argument reader, the selected product row set to this product's row
    // for the time of the reading. Sets the parsed flag on success; errors
    // propagate (the row is restored in every case).
    void parseStream(std::istream& stream, C_OrphanHandler* handler);
    // Marks the sources as read (for the code that loads them).
    void setSourcesLoaded(bool loaded) { m_sourcesLoaded = loaded; }

    // Installs a copy of this command line (with its own option set) as the
    // process-wide one and selects this product's row.
    void makeCurrent() const;
    // The process-wide command line; null before the first makeCurrent.
    static C_CmdArgs* current();
    // Lets the process-wide command line go (tests use it to start afresh).
    static void resetCurrent();

    // The final check of a command line: an unknown product, option `help`,
    // option `settings` and a missing file (unless files are optional) each
    // print their text and raise C_ConfigurationException with an empty text.
    void check(C_OrphanHandler* handler, bool filesOptional);
    // makeCurrent, then the help text.
    void makeCurrentAndPrintHelp() const;
    // makeCurrent, then the settings listing to standard output.
    void makeCurrentAndPrintSettings() const;

private:
    C_Product m_product;
    std::vector<std::string> m_words;
    U_RefPtr<C_Options> m_options;
    bool m_parsed;
    bool m_sourcesLoaded;
};
