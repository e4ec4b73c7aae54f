#pragma once
// The stream buffer that serves the words of a stack of argument sources as
// lines: each word, from whichever source, is one line ending in a newline.
// Words are taken one at a time, only when the reader needs more characters,
// so a via or list file pushed while a word is read comes next.

#include "config/sources/ArgumentSources.h"
#include "config/options/C_OptionVia.h"
#include "config/product/C_Product.h"
#include "encoding/EncodingKind.h"

#include <string>

class C_CmdArgStreamBuffer : public C_ArgFileStreamBuffer {
public:
    // `stack` is not owned and must outlive the buffer. Files pushed later
    // are read in `encoding` with temporary copies in `temporaryDirectory`.
    C_CmdArgStreamBuffer(const C_Product& product, C_ArgSourceStack* stack, EncodingKind encoding,
                         const std::string& temporaryDirectory);

    // Pushes a file source over `path` (product encoding) on top of the stack,
    // so that its words come next. Raises C_ConfigurationException
    // "\nERROR: Recursive via or list file: <path>\n\n" when the file is one
    // of those still being read (it names itself, directly or through other
    // files), and the translated file's errors.
    void pushFile(const std::string& path) override;

protected:
    int_type underflow() override;

private:
    static constexpr int putBackSize = 4;
    static constexpr int fetchSize = 6;

    C_Product m_product;
    C_ArgSourceStack* m_stack;
    EncodingKind m_encoding;
    std::string m_temporaryDirectory;
    std::string m_word;
    std::size_t m_served = 0;
    char m_buffer[putBackSize + fetchSize];
};
