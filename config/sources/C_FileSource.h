#pragma once
// An argument source over a text file: the rc file, the rest of the
// configuration file, or a via or list file. Words follow the syntax of
// WordReader and leave the source in the file's encoding.

#include "config/sources/C_ArgsSource.h"
#include "config/sources/WordReader.h"
#include "core/U_CountedPtr.h"
#include "encoding/EncodingKind.h"
#include "platform/FileIdentity.h"

#include <cstdio>
#include <string>

class TranslatedFile;

class C_FileSource : public C_ArgsSource {
public:
    // Opens `path` (product encoding) as a translated text file in `encoding`,
    // with temporary copies in `temporaryDirectory`, when it names a readable
    // regular file; otherwise (also for an empty path) the source has no file
    // and yields no word. Raises the translated file's errors.
    C_FileSource(const C_Product& product, const std::string& path, EncodingKind encoding,
                 const std::string& temporaryDirectory);
    // Shares a file that is already open and positioned (the rest of the
    // configuration file). An empty handle gives a source without words.
    C_FileSource(const C_Product& product, U_CountedPtr<TranslatedFile> file);
    // Closes the file (removing a translated temporary copy).
    ~C_FileSource() override;

    // The next word of the file, converted into the file's encoding; empty
    // when the file is exhausted or there is none.
    std::string next(bool substitute) override;

    // This source reads the file with the identity `id` (known only for
    // sources opened from a path).
    bool readsFile(const FileId& id) const { return m_hasIdentity && m_identity == id; }

private:
    U_CountedPtr<TranslatedFile> m_file;
    std::FILE* m_stream = nullptr;
    WordReader m_reader;
    bool m_hasIdentity = false;
    FileId m_identity;
};
