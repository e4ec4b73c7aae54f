/*
 * Reads argument words from a translated file. The path constructor opens only a readable regular
 * file and records its identity. The sharing constructor takes a file that is already open. next
 * hands out WordReader's words converted into the file's encoding, and the destructor closes any
 * file held, whichever constructor set it.
 */
#include "config/sources/C_FileSource.h"

#include "config/product/EncodingConversions.h"
#include "config/files/TranslatedFile.h"
#include "platform/FileSystem.h"

C_FileSource::C_FileSource(const C_Product& product, const std::string& path, EncodingKind encoding,
                           const std::string& temporaryDirectory)
    : C_ArgsSource(product)
{
    if (path.empty() || !pathIsReadable(path) || !pathIsRegularFile(path)) return;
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
    // A shared file is closed here as well, when this source is destroyed.
    if (m_file.isSet()) m_file->close();
}

std::string C_FileSource::next(bool substitute)
{
    if (!m_stream) return std::string();
    std::string word = m_reader.readWord(m_stream, substitute);
    if (word.empty()) return word;
    // An empty word from the reader is returned unconverted, so the end of the file stays an empty
    // word.
    return toEncoding(fromEncoding(word, &product(), eceEUC), m_file->encoding());
}
