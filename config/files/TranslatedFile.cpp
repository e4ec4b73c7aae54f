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
#include "platform/ResourceShortage.h"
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

// Opens `path` for reading, raw or in text mode; null when it cannot be
// opened. A shortage of descriptors or memory raises U_ResourceShortage.
std::FILE* openForReading(const std::string& path, bool raw)
{
    std::FILE* stream = nullptr;
    int error = 0;
    const bool opened = raw ? openRegularFileStream(path, stream, error) : openTextFile(path, stream, error);
    if (!opened) failOnResourceShortage(error, "open", path);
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
    if (path == nullptr) return nullptr;
    // Only a regular file is read: a directory fails on the first read, a
    // FIFO would block the run and a device never end. The probe opens
    // without blocking; every open below refuses them as well.
    int error = 0;
    if (!regularFileOpens(path, error)) {
        failOnResourceShortage(error, "open", path);
        return nullptr;
    }

    if (m_kind == eceNone || m_kind == eceEUC) {
        m_path = path;
        m_file = openForReading(m_path, raw);
        return m_file;
    }
    if (m_kind == eceUTF) return openUtf8Copy(path, raw);
    return openTranslatedCopy(path, raw);
}

int TranslatedFile::createCopy(std::FILE*& writer)
{
    // The copy has no name: only this object reads it, through the
    // descriptor that created it, and nothing of it is left in the
    // directory however the run ends.
    const std::string directory = toProductEncoding(m_temporaryDirectory);
    int descriptor = -1;
    int error = 0;
    if (!openAnonymousTempCopy(directory, tempFilePrefix(), writer, descriptor, error)) {
        failOnResourceShortage(error, "create a temporary file in", directory);
        throw QL_TranslateFileOpenException(joinPath(m_temporaryDirectory, tempFilePrefix()));
    }
    return descriptor;
}

std::FILE* TranslatedFile::readCopy(int descriptor, bool raw)
{
    int error = 0;
    if (!openDescriptorFromStart(descriptor, !raw, m_file, error)) {
        failOnResourceShortage(error, "read a temporary file in", toProductEncoding(m_temporaryDirectory));
        return nullptr;
    }
    m_temporary = true;
    return m_file;
}

std::FILE* TranslatedFile::openTranslatedCopy(const char* path, bool raw)
{
    FileSource source;
    if (!source.open(CowString(path))) {
        failOnResourceShortage(source.openError(), "open", path);
        return nullptr;
    }

    std::FILE* writer = nullptr;
    const int descriptor = createCopy(writer);
    FileDestination destination;
    destination.attach(writer);
    try {
        translateFileToEuc(*this, source, destination);
    } catch (...) {
        destination.close();
        closeDescriptor(descriptor);
        throw;
    }
    destination.close();
    source.close();
    if (!destination.good()) {
        closeDescriptor(descriptor);
        throw QL_TranslateFileOpenException(joinPath(m_temporaryDirectory, tempFilePrefix()));
    }
    return readCopy(descriptor, raw);
}

std::FILE* TranslatedFile::openUtf8Copy(const char* path, bool raw)
{
    std::FILE* writer = nullptr;
    const int descriptor = createCopy(writer);
    bool translated = false;
    try {
        FileWriteBuffer buffer(writer);
        std::ostream output(&buffer);
        translated = translateInputFile(output, productTranslationEncoding(), path, eceUTF);
        translated = output.flush().good() && translated;
    } catch (...) {
        std::fclose(writer);
        closeDescriptor(descriptor);
        throw;
    }
    translated = std::fclose(writer) == 0 && translated;
    // An unreadable input or a missing codec leaves no copy.
    if (!translated) {
        closeDescriptor(descriptor);
        return nullptr;
    }
    return readCopy(descriptor, raw);
}

void TranslatedFile::close()
{
    // Closing a copy frees it: it has no name to remove.
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_temporary = false;
    m_path.clear();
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
    // The probe tells a shortage of descriptors or memory, which raises,
    // from a file that is missing or unreadable.
    int error = 0;
    if (!regularFileOpens(inputPath, error)) {
        failOnResourceShortage(error, "open", inputPath);
        return false;
    }
    std::ifstream input(inputPath, std::ios::in | std::ios::binary);
    if (!input) return false;
    return translateStream(product, {&output, outputKind}, {&input, inputKind}, true);
}

bool translateInputFile(std::ostream& output, EncodingKind outputKind, const std::string& inputPath,
                        EncodingKind inputKind)
{
    return translateInputFile(currentProduct(), output, outputKind, inputPath, inputKind);
}
