/*
 * Reads argument words from a stack of sources. nextArgumentWord asks the top source and pops it
 * once it returns an empty word. C_ArgvSource hands out copied words in order. C_FileSource reads
 * words through a WordReader from a translated file. Each source holds its product by value and is
 * shared through reference-counted pointers.
 */
#include "config/sources/ArgumentSources.h"

#include "config/files/TranslatedFile.h"
#include "config/product/EncodingConversions.h"
#include "platform/FileSystem.h"

bool nextArgumentWord(C_ArgSourceStack& stack, std::string& word)
{
    while (!stack.sources.empty()) {
        // Keep the source alive while it is asked, even if it pushes others.
        U_RefPtr<C_ArgsSource> top = stack.sources.back();
        word = top->next(stack.substitute);
        if (!word.empty()) return true;
        // Exhausted: remove it (it is still the top: a source pushes nothing).
        stack.sources.pop_back();
    }
    // On exhaustion the word is cleared, so the caller never sees the last word again.
    word.clear();
    return false;
}

C_ArgvSource::C_ArgvSource(const C_Product& product, const std::vector<std::string>& words)
    : C_ArgsSource(product), m_words(words)
{
}

C_ArgvSource::C_ArgvSource(const C_Product& product, int count, char** words) : C_ArgsSource(product)
{
    // Null entries become empty words, so the source ends when next reaches one.
    for (int i = 0; words != nullptr && i < count; ++i)
        m_words.emplace_back(words[i] ? words[i] : "");
}

std::string C_ArgvSource::next(bool /*substitute*/)
{
    if (m_position >= m_words.size()) return std::string();
    return m_words[m_position++];
}

C_FileSource::C_FileSource(const C_Product& product, const std::string& path, EncodingKind encoding,
                           const std::string& temporaryDirectory)
    : C_ArgsSource(product)
{
    // Any failed check leaves m_file unset and m_stream null: next then yields nothing and the
    // destructor closes nothing.
    if (path.empty() || !pathIsReadable(path) || !pathIsRegularFile(path)) return;
    // The identity is taken before opening so that pushFile can detect recursion. When fileIdOf
    // fails, readsFile is false for every id.
    m_hasIdentity = fileIdOf(path, m_identity);
    m_file = U_CountedPtr<TranslatedFile>(new TranslatedFile(encoding, temporaryDirectory));
    m_stream = m_file->open(path.c_str(), false);
}

C_FileSource::C_FileSource(const C_Product& product, U_CountedPtr<TranslatedFile> file)
    : C_ArgsSource(product), m_file(file)
{
    if (m_file.isSet()) m_stream = m_file->file();
}

C_FileSource::~C_FileSource()
{
    if (m_file.isSet()) m_file->close();
}

std::string C_FileSource::next(bool substitute)
{
    if (!m_stream) return std::string();
    std::string word = m_reader.readWord(m_stream, substitute);
    if (word.empty()) return word;
    // m_file is set whenever m_stream is non-null, so encoding() can be asked here. The word
    // passes through fromEncoding with eceEUC and then toEncoding with the file's encoding.
    return toEncoding(fromEncoding(word, &product(), eceEUC), m_file->encoding());
}
