// Translated files: files in every supported encoding opened as streams in
// the internal encoding, with iconv as the reference converter.

#include "config/product/C_Product.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/files/TranslatedFile.h"
#include "encenv_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace encenv_test;

namespace {
// Japanese text that CP932, EUC-JP-MS, ISO-2022-JP and Qt all carry alike.
const std::string kTextUtf8 =
    "\xE4\xBA\x9C\xE5\x94\x96\xE5\xA8\x83 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n"  // 亜唖娃 日本語
    "-opt \xE3\x81\x82\xE3\x81\x84\xE3\x82\xA2\xE3\x82\xA4 ABC 123\n"                // あいアイ
    "\xEF\xBC\xA1\xEF\xBC\x91 \xE9\xBE\xA0\xE5\x87\x9C\r\n";                         // Ａ１ 龠凜
// With half-width katakana, which 7-bit JIS does not carry through iconv.
const std::string kKanaUtf8 = kTextUtf8 + "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85\r\n";  // ｶﾀｶﾅ

// Removes each CR that is directly followed by LF and keeps every other byte, so "a\r\nb\rc\r"
// becomes "a\nb\rc\r". A lone CR, or a CR as the last byte, has no LF after it and stays.
std::string withoutCr(std::string text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

// Each test gets its own bin, work and temp directories. KVCPPBIN points at bin, so the product
// reads the KVCPP.ini written there. m_state unsets the product variables and puts them back when
// the fixture is destroyed.
class EncenvTranslatedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid() && m_work.isValid() && m_temp.isValid());
        m_state.env.set("KVCPPBIN", m_bin.path().toStdString());
        // The ini file is written and the caches reset before the product is made, so a language
        // cached by an earlier test is not reused.
        setLanguage("ja_JP.SJIS");
        m_product = std::make_unique<C_Product>("KVCPP");
    }
    // Rewrites KVCPP.ini with a single [Japanese] section, then forgets the current product, the
    // language cache and the locale codec. The next read of the installation language therefore
    // sees the new value, even when it is called after SetUp.
    void setLanguage(const std::string& language)
    {
        writeFile(m_bin.path().toStdString() + "/KVCPP.ini", "[Japanese]\nODL_LANG=" + language + "\n");
        CleanProductState::reset();
    }
    // Writes the UTF-8 text to name.utf8 and converts it with the system iconv into name.conv. It
    // then writes prefix followed by the converted bytes to name and returns that path. The
    // byte-order-mark cases pass their mark as the prefix.
    std::string input(const std::string& name, const char* iconvName, const std::string& utf8,
                      const std::string& prefix = "")
    {
        const std::string path = m_work.path().toStdString() + "/" + name;
        writeFile(path + ".utf8", utf8);
        const std::string command =
            std::string("iconv -f UTF-8 -t ") + iconvName + " '" + path + ".utf8' > '" + path + ".conv'";
        // std::system returns the shell's status. Any nonzero value, a missing iconv included,
        // fails the check and prints the command; the file at path is still written from whatever
        // .conv holds.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        writeFile(path, prefix + readFile(path + ".conv"));
        return path;
    }
    // The expected reading of every case is iconv's EUC-JP-MS form of the same UTF-8 text, so all
    // kinds are compared against one converter. Each call overwrites the files named "reference".
    std::string reference(const std::string& utf8)
    {
        return readFile(input("reference", "EUC-JP-MS", utf8));
    }
    // Names in the temporary directory, hidden ones included.
    int tempFiles() const
    {
        return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
    }
    // Descriptors of this process open on a file made in the temporary
    // directory (named or not: the kernel still gives the directory).
    int copiesOpen() const
    {
        int count = 0;
        // The link targets are fully resolved paths, so the temp path is made canonical too;
        // otherwise a temp directory reached through a symlink would never match. The trailing "/"
        // stops a sibling directory that shares the prefix from matching.
        const std::string directory = QDir(m_temp.path()).canonicalPath().toStdString() + "/";
        for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget("/proc/self/fd/" + fd);
            // rfind with position 0 is a starts-with test, and the bool adds 0 or 1 to the count.
            count += target.toStdString().rfind(directory, 0) == 0;
        }
        return count;
    }

    CleanProductState m_state;
    QTemporaryDir m_bin;
    QTemporaryDir m_work;
    QTemporaryDir m_temp;
    std::unique_ptr<C_Product> m_product;
};
} // namespace

// Each case is written by iconv in its own encoding, opened with its kind and read back in text
// and raw mode. The JIS kinds all take iconv's ISO-2022-JP output. Only the EUC and None cases are
// read in place instead of through a copy.
TEST_F(EncenvTranslatedFileTest, EveryEncodingReadsAsEuc)
{
    const struct {
        const char* name;
        EncodingKind kind;
        const char* iconvName;
        std::string text;
        std::string prefix;
        bool translated;
    } cases[] = {
        {"sjis", eceSJIS, "CP932", kKanaUtf8, "", true},
        {"newjis", eceNewJIS, "ISO-2022-JP", kTextUtf8, "", true},
        {"oldjis", eceOldJIS, "ISO-2022-JP", kTextUtf8, "", true},
        {"necjis", eceNECJIS, "ISO-2022-JP", kTextUtf8, "", true},
        {"utf8", eceUTF, "UTF-8", kKanaUtf8, "", true},
        {"utf8mark", eceUTF, "UTF-8", kKanaUtf8, "\xEF\xBB\xBF", true},
        {"utf16le", eceUTF, "UTF-16LE", kKanaUtf8, "\xFF\xFE", true},
        {"utf16be", eceUTF, "UTF-16BE", kKanaUtf8, "\xFE\xFF", true},
        {"euc", eceEUC, "EUC-JP-MS", kKanaUtf8, "", false},
        {"none", eceNone, "EUC-JP-MS", kKanaUtf8, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = input(c.name, c.iconvName, c.text, c.prefix);
        const std::string expected = reference(c.text);
        // A fresh TranslatedFile per mode, so the raw reading does not depend on the earlier open
        // and close.
        for (bool raw : {false, true}) {
            TranslatedFile file(c.kind, m_temp.path().toStdString());
            std::FILE* stream = file.open(path.c_str(), raw);
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(file.isTemporary(), c.translated);
            // A translated copy lies in the temporary directory without a
            // name: nothing of it could be left there.
            EXPECT_EQ(tempFiles(), 0);
            // A translated open holds exactly one descriptor on its copy while the stream is open;
            // an in-place open holds none there.
            EXPECT_EQ(copiesOpen(), c.translated ? 1 : 0);
            // path() gives the input path only for files opened in place; a copy has no name to
            // report.
            EXPECT_EQ(file.path(), c.translated ? "" : path);
            // Text mode reads CR LF as LF, as the product's readers expect.
            EXPECT_EQ(readAll(stream), raw ? expected : withoutCr(expected));
            // close() must release the copy's descriptor and clear the path, which the three
            // checks below confirm.
            file.close();
            EXPECT_EQ(tempFiles(), 0);
            EXPECT_EQ(copiesOpen(), 0);
            EXPECT_EQ(file.path(), "");
        }
    }
    // Files opened in place are left alone.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(m_work.path().toStdString() + "/euc")));
}

// Under language "C", a UTF-8 file with a mark reads back as its own bytes with the mark removed.
// Raw mode keeps the CR LF pairs, so the result compares byte for byte with kKanaUtf8.
TEST_F(EncenvTranslatedFileTest, UtfForAProductWithoutEncodingStaysUtf8)
{
    setLanguage("C");
    const std::string path = input("utf8", "UTF-8", kKanaUtf8, "\xEF\xBB\xBF");
    TranslatedFile file(eceUTF, m_temp.path().toStdString());
    std::FILE* stream = file.open(path.c_str(), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), kKanaUtf8);  // the mark is gone
}

// The copy is released by the destructor alone, without close(), for both a Shift_JIS and a UTF-8
// input.
TEST_F(EncenvTranslatedFileTest, DestructorFreesTheCopy)
{
    for (const auto& [kind, iconvName] : {std::pair<EncodingKind, const char*>{eceSJIS, "CP932"}, {eceUTF, "UTF-8"}}) {
        SCOPED_TRACE(iconvName);
        // Both loop passes write the same "copied" name, so the second pass overwrites the first
        // input.
        const std::string path = input("copied", iconvName, kKanaUtf8);
        {
            TranslatedFile file(kind, m_temp.path().toStdString());
            ASSERT_NE(file.open(path.c_str()), nullptr);
            EXPECT_EQ(copiesOpen(), 1);
            EXPECT_EQ(tempFiles(), 0);
        }
        EXPECT_EQ(copiesOpen(), 0);
        EXPECT_EQ(tempFiles(), 0);
    }
}

TEST_F(EncenvTranslatedFileTest, MissingInputsAndBadKinds)
{
    const std::string missing = m_work.path().toStdString() + "/missing";
    for (EncodingKind kind : {eceNone, eceEUC, eceSJIS, eceNewJIS, eceUTF}) {
        TranslatedFile file(kind, m_temp.path().toStdString());
        // A missing input gives null rather than an exception for every listed kind, and
        // isTemporary() stays false.
        EXPECT_EQ(file.open(missing.c_str()), nullptr) << kind;
        EXPECT_FALSE(file.isTemporary());
        EXPECT_EQ(tempFiles(), 0) << kind;  // no empty copy is left behind
        file.close();                        // closing an unopened file does nothing
    }

    // A directory is no file to read, in place or translated.
    for (EncodingKind kind : {eceEUC, eceSJIS, eceUTF}) {
        TranslatedFile file(kind, m_temp.path().toStdString());
        EXPECT_EQ(file.open(m_work.path().toStdString().c_str()), nullptr) << kind;
        EXPECT_EQ(tempFiles(), 0) << kind;
    }

    // The input is missing, yet eceInvalid throws instead of returning null, so the kind is
    // checked before the file is looked at.
    TranslatedFile invalid(eceInvalid, m_temp.path().toStdString());
    try {
        invalid.open(missing.c_str());
        FAIL() << "no error for eceInvalid";
    } catch (const QL_InvalidEncodingException& error) {
        EXPECT_STREQ(error.what(), "InvalidEncoding");
    }

    // A kind that no converter reads.
    const std::string path = input("plain", "UTF-8", "abc\n");
    // A value cast to EncodingKind that matches none of the named kinds. The input exists here, so
    // the throw comes after it is found, and still no copy is left behind.
    TranslatedFile odd(static_cast<EncodingKind>(42), m_temp.path().toStdString());
    EXPECT_THROW(odd.open(path.c_str()), QL_InvalidEncodingException);
    EXPECT_EQ(tempFiles(), 0);

    // No place for the copy.
    TranslatedFile nowhere(eceSJIS, m_temp.path().toStdString() + "/missing");
    EXPECT_THROW(nowhere.open(path.c_str()), QL_TranslateFileOpenException);
    TranslatedFile nowhereUtf(eceUTF, m_temp.path().toStdString() + "/missing");
    EXPECT_THROW(nowhereUtf.open(path.c_str()), QL_TranslateFileOpenException);
}

// translateFile takes the output, its kind, the input and its kind. It returns true on success and
// false for a missing input, and throws when the output cannot be created.
TEST_F(EncenvTranslatedFileTest, TranslateFileReportsItsOutput)
{
    const std::string path = input("utf8", "UTF-8", kKanaUtf8);
    const std::string output = m_work.path().toStdString() + "/out.euc";
    EXPECT_TRUE(translateFile(output, eceEUC, path, eceUTF));
    EXPECT_EQ(readFile(output), reference(kKanaUtf8));
    EXPECT_FALSE(translateFile(output, eceEUC, path + ".missing", eceUTF));

    // The parent directories do not exist, so creating the output fails.
    const std::string bad = m_work.path().toStdString() + "/no/dir/out";
    try {
        translateFile(bad, eceEUC, path, eceUTF);
        FAIL() << "no error for an output that cannot be created";
    } catch (const QL_TranslateFileOpenException& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file: '" + bad + "'.");
    }
}

// Traced for text mode: "a\r" keeps its lone CR, "b\r\n" becomes "b\n", "\r\r\n" becomes "\r\n"
// because only the second CR has an LF after it, and the final "\r" stays.
TEST_F(EncenvTranslatedFileTest, TextModeTurnsOnlyCrLfIntoLf)
{
    const std::string path = m_work.path().toStdString() + "/lines";
    const std::string bytes = "a\rb\r\n\r\r\nc\r";
    writeFile(path, bytes);
    TranslatedFile text(eceEUC, m_temp.path().toStdString());
    std::FILE* stream = text.open(path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "a\rb\n\r\nc\r");
    TranslatedFile raw(eceEUC, m_temp.path().toStdString());
    stream = raw.open(path.c_str(), true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), bytes);

    // A long file whose CR LF pairs straddle the stream's buffer boundaries.
    std::string longText;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        longText += "line " + std::to_string(i) + "\r\n";
        expected += "line " + std::to_string(i) + "\n";
    }
    writeFile(path, longText);
    TranslatedFile lines(eceNone, m_temp.path().toStdString());
    stream = lines.open(path.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), expected);
}

// The last two bytes begin a multi-byte UTF-8 sequence that the file cuts short. The open still
// succeeds, "ok" is kept, and something stands for the cut character instead of it being dropped.
TEST_F(EncenvTranslatedFileTest, Utf8FileEndingInsideACharacterKeepsAMark)
{
    const std::string path = m_work.path().toStdString() + "/broken";
    writeFile(path, "ok\xE4\xBA");
    TranslatedFile file(eceUTF, m_temp.path().toStdString());
    std::FILE* stream = file.open(path.c_str(), true);
    ASSERT_NE(stream, nullptr);
    const std::string text = readAll(stream);
    EXPECT_EQ(text.substr(0, 2), "ok");
    EXPECT_GT(text.size(), 2u);
}

TEST_F(EncenvTranslatedFileTest, HandWrittenJisOfEachKindReadsAsEuc)
{
    // Plane 1 and plane 2 characters behind each kind's own designations
    // (old JIS ESC $ @, new JIS ESC $ B, NEC ESC K / ESC H; plane 2 ESC $ ( P).
    const std::string euc = "a\xB0\xA1" "b\n\x8F\xA1\xA1\xB0\xA1\n";
    const struct {
        const char* name;
        EncodingKind kind;
        std::string bytes;
    } cases[] = {
        {"oldjis", eceOldJIS, "a\x1b$@0!\x1b(Jb\n\x1b$(P!!\x1b$@0!\x1b(J\n"},
        {"newjis", eceNewJIS, "a\x1b$B0!\x1b(Bb\n\x1b$(P!!\x1b$B0!\x1b(B\n"},
        {"necjis", eceNECJIS, "a\x1bK0!\x1bHb\n\x1b$(P!!\x1bK0!\x1bH\n"},
        {"sjis", eceSJIS, "a\x88\x9F" "b\n\xF0\x40\x88\x9F\n"},  // F0 40 is no character here: '?'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_work.path().toStdString() + "/" + c.name;
        writeFile(path, c.bytes);
        TranslatedFile file(c.kind, m_temp.path().toStdString());
        std::FILE* stream = file.open(path.c_str());
        ASSERT_NE(stream, nullptr);
        // Every JIS kind must give the same bytes as euc; the SJIS case differs only on its second
        // line.
        const std::string expected = c.kind == eceSJIS ? std::string("a\xB0\xA1" "b\n?\xB0\xA1\n") : euc;
        EXPECT_EQ(readAll(stream), expected);
        file.close();
        EXPECT_EQ(tempFiles(), 0);
    }

    // Shift_JIS text that ends in a half-width katakana ends.
    const std::string kana = m_work.path().toStdString() + "/kana";
    // The kana byte is the last one in the file, so it must be converted with no byte after it;
    // the expected reading puts 0x8E before it.
    writeFile(kana, "x\xB1");
    TranslatedFile file(eceSJIS, m_temp.path().toStdString());
    std::FILE* stream = file.open(kana.c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(readAll(stream), "x\x8E\xB1");
}
