#include "config/files/TranslatedFile.h"

#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/ProductEnvironment.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/files/TempDirectory.h"
#include "encoding/CowString.h"
#include "encoding/Destinations.h"
#include "encoding/Sources.h"
#include "encoding/JisConverters.h"
#include "platform/FileSystem.h"
#include "platform/RegularFile.h"
#include "platform/TempFile.h"
#include "platform/TextFile.h"

#include <fstream>
#include <streambuf>

namespace {
// An output stream buffer over an open C stream (which it does not close).
class FileWriteBuffer : public std::streambuf {
public:
    explicit FileWriteBuffer(std::FILE* file) : m_file(file) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    ~FileWriteBuffer() override { sync(); }

protected:
    int_type overflow(int_type c) override
    {
        if (sync() != 0) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return sputc(traits_type::to_char_type(c));
    }
    int sync() override
    {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        const bool written = n == 0 || std::fwrite(pbase(), 1, n, m_file) == n;
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return written ? 0 : -1;
    }

private:
    std::FILE* m_file;
    char m_buffer[8192];
};

std::FILE* openForReading(const std::string& path, bool raw)
{
    std::FILE* stream = nullptr;
    int error = 0;
    if (raw)
        openRegularFileStream(path, stream, error);
    else
        openTextFile(path, stream);
    return stream;
}
} // namespace

TranslatedFile::TranslatedFile(EncodingKind kind, const std::string& temporaryDirectory)
    : m_kind(kind), m_temporaryDirectory(temporaryDirectory)
{
}

TranslatedFile::TranslatedFile(EncodingKind kind) : TranslatedFile(kind, findTempDir()) {}

TranslatedFile::~TranslatedFile()
{
    close();
}

std::FILE* TranslatedFile::open(const char* path, bool raw)
{
    if (m_kind == eceInvalid) throw QL_InvalidEncodingException();
    if (m_file != nullptr || m_temporary) close();
    // Only a regular file is read: a directory fails on the first read, a
    // FIFO would block the run and a device never end. The probe opens
    // without blocking; every open below refuses them as well.
    if (path == nullptr || !regularFileOpens(path)) return nullptr;

    if (m_kind == eceNone || m_kind == eceEUC) {
        m_path = path;
        m_file = openForReading(m_path, raw);
        return m_file;
    }
    if (m_kind == eceUTF) return openUtf8Copy(path, raw);
    return openTranslatedCopy(path, raw);
}

std::FILE* TranslatedFile::openTranslatedCopy(const char* path, bool raw)
{
    FileSource source;
    if (!source.open(CowString(path))) return nullptr;

    // The copy is created exclusively (mkstemp) and written through the
    // descriptor that created it.
    std::string copyName;
    std::FILE* copy = openTempFile(m_temporaryDirectory, copyName);
    if (copy == nullptr) throw QL_TranslateFileOpenException(joinPath(m_temporaryDirectory, tempFilePrefix()));
    m_temporary = true;
    m_path = toProductEncoding(copyName);

    FileDestination destination;
    destination.attach(copy);
    try {
        translateFileToEuc(*this, source, destination);
    } catch (...) {
        destination.close();
        discardCopy();
        throw;
    }
    destination.close();
    source.close();
    if (!destination.good()) {
        const std::string failed = m_path;
        discardCopy();
        throw QL_TranslateFileOpenException(failed);
    }
    m_file = openForReading(m_path, raw);
    return m_file;
}

std::FILE* TranslatedFile::openUtf8Copy(const char* path, bool raw)
{
    // The copy is created exclusively (mkstemp) and written through the
    // descriptor that created it.
    std::string copyName;
    std::FILE* copy = openTempFile(m_temporaryDirectory, copyName);
    if (copy == nullptr) throw QL_TranslateFileOpenException(joinPath(m_temporaryDirectory, tempFilePrefix()));
    m_temporary = true;
    m_path = toProductEncoding(copyName);

    bool translated = false;
    try {
        FileWriteBuffer buffer(copy);
        std::ostream output(&buffer);
        translated = translateInputFile(output, productTranslationEncoding(), path, eceUTF);
        translated = output.flush().good() && translated;
    } catch (...) {
        std::fclose(copy);
        discardCopy();
        throw;
    }
    translated = std::fclose(copy) == 0 && translated;
    // An unreadable input or a missing codec leaves no copy behind.
    if (!translated) {
        discardCopy();
        return nullptr;
    }
    m_file = openForReading(m_path, raw);
    return m_file;
}

void TranslatedFile::discardCopy()
{
    if (m_temporary && !m_path.empty()) deleteFile(m_path);
    m_temporary = false;
    m_path.clear();
}

void TranslatedFile::close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (m_temporary) discardCopy();
}

void translateFileToEuc(TranslatedFile& file, Source& source, Destination& destination)
{
    const EncodingKind kind = file.encoding();
    if (kind == eceSJIS) {
        convertSjisToEuc(source, destination);
    } else if (isJisKind(kind)) {
        convertJisToEuc(source, destination);
    } else {
        throw QL_InvalidEncodingException();
    }
}

bool translateFile(const C_Product* product, const std::string& outputPath, EncodingKind outputKind,
                   const std::string& inputPath, EncodingKind inputKind)
{
    std::ofstream output(outputPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!output) throw QL_TranslateFileOpenException(outputPath);
    if (!translateInputFile(product, output, outputKind, inputPath, inputKind)) return false;
    output.close();
    return !output.fail();
}

bool translateFile(const std::string& outputPath, EncodingKind outputKind, const std::string& inputPath,
                   EncodingKind inputKind)
{
    return translateFile(currentProduct(), outputPath, outputKind, inputPath, inputKind);
}

bool translateInputFile(const C_Product* product, std::ostream& output, EncodingKind outputKind,
                        const std::string& inputPath, EncodingKind inputKind)
{
    std::ifstream input(inputPath, std::ios::in | std::ios::binary);
    if (!input) return false;
    return translateStream(product, {&output, outputKind}, {&input, inputKind}, true);
}

bool translateInputFile(std::ostream& output, EncodingKind outputKind, const std::string& inputPath,
                        EncodingKind inputKind)
{
    return translateInputFile(currentProduct(), output, outputKind, inputPath, inputKind);
}
