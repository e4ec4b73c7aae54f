#pragma once
// The sources of argument words: the abstract source with its stack, the
// in-memory word list and the argument file (rc, via or list file, or the
// configuration file's rest).

#include "config/product/C_Product.h"
#include "config/sources/WordReader.h"
#include "core/U_CountedPtr.h"
#include "core/U_Ref.h"
#include "encoding/EncodingKind.h"
#include "platform/FileIdentity.h"

#include <cstdio>
#include <string>
#include <vector>

// A place that argument words come from (the command line, the rc file, the
// rest of the configuration file, a via or list file), and the stack of such
// places that the argument stream reads from, topmost first.

class C_ArgsSource : public U_Ref {
public:
    explicit C_ArgsSource(const C_Product& product) : m_product(product) {}
    ~C_ArgsSource() override = default;

    // The next word, or an empty word when the source is exhausted (a source
    // never yields an empty word as a word). `substitute` asks a file
    // source to replace environment variables.
    virtual std::string next(bool substitute) = 0;

    const C_Product& product() const { return m_product; }

private:
    C_Product m_product;
};

// Sources used last in, first out, and the substitute flag passed to every
// C_ArgsSource::next.
struct C_ArgSourceStack {
    std::vector<U_RefPtr<C_ArgsSource>> sources;
    bool substitute = true;

    void push(const U_RefPtr<C_ArgsSource>& source) { sources.push_back(source); }
};

// Takes the next word from the topmost source, removing (and releasing)
// every exhausted source on the way; false when the stack runs empty.
bool nextArgumentWord(C_ArgSourceStack& stack, std::string& word);

// Argument words held in memory: the words of the command line.

class C_ArgvSource : public C_ArgsSource {
public:
    // Copies the words.
    C_ArgvSource(const C_Product& product, const std::vector<std::string>& words);
    // Copies `count` words (none for a null array).
    C_ArgvSource(const C_Product& product, int count, char** words);

    // The next word (the substitute flag plays no part); empty at the end.
    // An empty word therefore ends the source: the words after it are not read.
    std::string next(bool substitute) override;

private:
    std::vector<std::string> m_words;
    std::size_t m_position = 0;
};

// An argument source over a text file: the rc file, the rest of the
// configuration file, or a via or list file. Words follow the syntax of
// WordReader and leave the source in the file's encoding.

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
