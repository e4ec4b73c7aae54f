#pragma once
// A text file opened for reading as a C stream whose contents are in the
// internal encoding (EUC). A file in EUC or in no particular encoding is
// opened in place; a file in Shift_JIS, a JIS kind or UTF-8 is translated
// into a temporary copy, which is opened instead. The copy has no name in
// the temporary directory (only this object reads it, through its
// descriptor): closing it frees it, and nothing of it is left behind however
// the run ends.

#include "config/product/C_Product.h"
#include "encoding/EncodingKind.h"

#include <cstdio>
#include <ostream>
#include <string>

class Source;
class Destination;

class TranslatedFile {
public:
    // A file in `kind` whose translated copy goes into `temporaryDirectory`.
    TranslatedFile(EncodingKind kind, const std::string& temporaryDirectory);
    // As above with the current product's temporary directory (raises what
    // findTempDir raises).
    explicit TranslatedFile(EncodingKind kind);
    TranslatedFile(const TranslatedFile&) = delete;
    TranslatedFile& operator=(const TranslatedFile&) = delete;
    // Closes as close() does.
    ~TranslatedFile();

    // Opens the file: "rb" when raw, else text mode (CR LF read as LF).
    // Null when the file cannot be read, and for UTF-8 also when it cannot
    // be translated (no codec, copy not written). Raises
    // QL_InvalidEncodingException for eceInvalid (and for a kind no
    // converter reads), QL_TranslateFileOpenException when the copy cannot
    // be created, or, for Shift_JIS and JIS, not written, and
    // U_ResourceShortage when opening the file or its copy meets a shortage
    // of descriptors or memory (no property of the file).
    std::FILE* open(const char* path, bool raw = false);
    // Closes the file, which frees the temporary copy, if any.
    void close();

    EncodingKind encoding() const { return m_kind; }
    // The path opened; "" before open and for a translated file, whose
    // copy has no name.
    const std::string& path() const { return m_path; }
    // The file read is a temporary copy.
    bool isTemporary() const { return m_temporary; }
    std::FILE* file() const { return m_file; }

private:
    std::FILE* openTranslatedCopy(const char* path, bool raw);
    std::FILE* openUtf8Copy(const char* path, bool raw);
    // A new nameless copy in the temporary directory: its descriptor, with
    // `writer` a stream to write it. Raises as open() says.
    int createCopy(std::FILE*& writer);
    // Opens the written copy from its start as the file read, taking over
    // `descriptor`; null when that fails.
    std::FILE* readCopy(int descriptor, bool raw);

    EncodingKind m_kind;
    std::FILE* m_file = nullptr;
    std::string m_path;
    bool m_temporary = false;
    std::string m_temporaryDirectory;
};

// Converts a Shift_JIS or JIS source into EUC in the destination according
// to the file's encoding; raises QL_InvalidEncodingException for any other.
void translateFileToEuc(TranslatedFile& file, Source& source, Destination& destination);

// Translates the file at inputPath (in inputKind) into a new file at
// outputPath (in outputKind); a byte-order mark at the start of the input
// chooses its codec. Raises QL_TranslateFileOpenException when the output
// cannot be created; false when the input cannot be read, a codec is
// missing or the output cannot be written. A shortage of descriptors or
// memory when opening the input raises U_ResourceShortage.
bool translateFile(const C_Product* product, const std::string& outputPath, EncodingKind outputKind,
                   const std::string& inputPath, EncodingKind inputKind);
bool translateFile(const std::string& outputPath, EncodingKind outputKind, const std::string& inputPath,
                   EncodingKind inputKind);

// As translateFile, into an open stream.
bool translateInputFile(const C_Product* product, std::ostream& output, EncodingKind outputKind,
                        const std::string& inputPath, EncodingKind inputKind);
bool translateInputFile(std::ostream& output, EncodingKind outputKind, const std::string& inputPath,
                        EncodingKind inputKind);
