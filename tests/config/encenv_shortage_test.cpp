// Files of the configuration read by a process short of descriptors: the
// shortage raises U_ResourceShortage naming the file and the reason (no
// file is taken as missing), and nothing is left open or in the temporary
// directory.

#include "config/files/FileUtils.h"
#include "config/files/TranslatedFile.h"
#include "core/U_ResourceShortage.h"
#include "encenv_test_support.h"
#include "../platform/descriptor_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace encenv_test;
using testsupport::DescriptorLimit;
using testsupport::shortageText;

namespace {

class EncenvShortageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid() && m_work.isValid() && m_temp.isValid());
        m_state.env.set("KVCPPBIN", m_bin.path().toStdString());
        writeFile(m_bin.path().toStdString() + "/KVCPP.ini", "[Japanese]\nODL_LANG=ja_JP.SJIS\n");
        CleanProductState::reset();
        m_product = std::make_unique<C_Product>("KVCPP");
        // The language is read once, before any limit.
        ASSERT_EQ(installationLanguage(*m_product), "ja_JP.SJIS");
        path = m_work.path().toStdString() + "/args";
        writeFile(path, "-op out a.c b.c\n");
        temp = m_temp.path().toStdString();
    }

    // The text of the shortage that opening `file` as `kind` with `spare`
    // descriptors raises; "" when it raises none.
    std::string shortageOf(EncodingKind kind, int spare)
    {
        const int before = DescriptorLimit::openDescriptors();
        std::string text;
        {
            TranslatedFile file(kind, temp);
            text = shortageText<U_ResourceShortage>(spare, [&] { file.open(path.c_str()); });
        }
        EXPECT_EQ(DescriptorLimit::openDescriptors(), before);
        EXPECT_EQ(QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
        return text;
    }

    CleanProductState m_state;
    QTemporaryDir m_bin, m_work, m_temp;
    std::unique_ptr<C_Product> m_product;
    std::string path, temp;
};

}  // namespace

// Each descriptor the open needs in turn is the one missing: the file
// itself, its translated copy (two descriptors: one writes it, one reads it
// back), the input of a UTF-8 translation once the copy is open.
TEST_F(EncenvShortageTest, AShortageAtEachOpenRaisesNamingWhatCouldNotBeOpened)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    const std::string tooMany = "Too many open files - nothing was stored.";
    const std::string openFile = "Cannot open '" + path + "': " + tooMany;
    const std::string createCopy = "Cannot create a temporary file in '" + temp + "': " + tooMany;
    const struct {
        EncodingKind kind;
        int spare;
        std::string expected;
    } cases[] = {
        {eceEUC, 0, openFile},    {eceNone, 0, openFile},   {eceSJIS, 0, openFile},   {eceUTF, 0, openFile},
        {eceSJIS, 1, createCopy}, {eceSJIS, 2, createCopy}, {eceUTF, 1, createCopy},  {eceUTF, 2, openFile},
        {eceEUC, 1, ""},          {eceSJIS, 3, ""},         {eceUTF, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", spare " + std::to_string(c.spare));
        EXPECT_EQ(shortageOf(c.kind, c.spare), c.expected);
    }
}

// A missing file stays a missing file; only the shortage raises.
TEST_F(EncenvShortageTest, AMissingFileIsNoShortage)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    path = m_work.path().toStdString() + "/missing";
    TranslatedFile file(eceSJIS, temp);
    EXPECT_EQ(file.open(path.c_str()), nullptr);
    EXPECT_NE(shortageOf(eceSJIS, 0), "");
}

// The temporary-directory probe cannot tell a usable directory while the
// process is short of descriptors: it raises instead of refusing it.
TEST_F(EncenvShortageTest, TheTemporaryDirectoryProbeRaisesAShortage)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    EXPECT_TRUE(isUsableTempDir(temp));
    EXPECT_EQ(QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    EXPECT_EQ(shortageText<U_ResourceShortage>(0, [&] { isUsableTempDir(temp); }),
              "Cannot create a temporary file in '" + temp + "': Too many open files - nothing was stored.");
}

// The installation language read without its ".ini" file would choose
// another encoding for every file of the run.
TEST_F(EncenvShortageTest, TheInstallationLanguageRaisesAShortage)
{
    if (testsupport::sanitizersNeedDescriptors)
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    CleanProductState::reset();
    EXPECT_EQ(shortageText<U_ResourceShortage>(0, [&] { installationLanguage(*m_product); }),
              "Cannot open '" + m_bin.path().toStdString() + "/KVCPP.ini': Too many open files - nothing was stored.");
}
