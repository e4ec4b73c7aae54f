// Internal text to Qt strings and back, and the natural order of names.

#include "config/product/C_Product.h"
#include "config/product/LocaleText.h"
#include "encenv_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace encenv_test;

namespace {
const QString kAa = QString::fromUtf8("\xE4\xBA\x9C");  // 亜, EUC B0 A1

class EncenvLocaleTextTest : public ::testing::Test {
protected:
    void useProductLanguage(const std::string& language)
    {
        ASSERT_TRUE(m_bin.isValid());
        m_state.env.set("KVCPPBIN", m_bin.path().toStdString());
        writeFile(m_bin.path().toStdString() + "/KVCPP.ini", "[Japanese]\nODL_LANG=" + language + "\n");
        m_product = std::make_unique<C_Product>("KVCPP");
    }

    CleanProductState m_state;
    QTemporaryDir m_bin;
    std::unique_ptr<C_Product> m_product;
};
} // namespace

TEST_F(EncenvLocaleTextTest, InternalTextIsEucForEveryProductEncoding)
{
    // Whatever the locale says, text of a product with an encoding is EUC
    // inside the program.
    m_state.env.set("LC_ALL", "C.UTF-8");
    m_state.env.set("LC_MESSAGES", "en_US.UTF-8");
    for (const char* language : {"ja_JP.UTF-8", "ja_JP.SJIS", "ja_JP.eucJP"}) {
        SCOPED_TRACE(language);
        CleanProductState::reset();
        useProductLanguage(language);
        EXPECT_EQ(toQString("a\xB0\xA1"), QStringLiteral("a") + kAa);
        EXPECT_EQ(fromQString(QStringLiteral("a") + kAa), "a\xB0\xA1");
    }
}

TEST_F(EncenvLocaleTextTest, TheFirstChoiceOfCodecStays)
{
    useProductLanguage("ja_JP.UTF-8");
    EXPECT_EQ(toQString("\xB0\xA1"), kAa);
    // A later change of product or locale does not change the codec.
    resetCurrentProduct();
    resetInstallationLanguageCache();
    m_state.env.set("LC_ALL", "de_DE.ISO-8859-1");
    EXPECT_EQ(toQString("\xB0\xA1"), kAa);
}

TEST_F(EncenvLocaleTextTest, WithoutProductEncodingTheLocaleDecides)
{
    // No product: some codec is chosen and plain ASCII survives the trip.
    EXPECT_EQ(toQString("plain text 123"), QStringLiteral("plain text 123"));
    EXPECT_EQ(fromQString(QStringLiteral("plain text 123")), "plain text 123");
    EXPECT_EQ(fromQString(QStringLiteral("x"), true), "x");
}

TEST(EncenvNaturalOrder, ComparesDigitRunsAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"file9", "file10", -1},
        {"file10", "file9", 1},
        {"a2b", "a2a", 1},
        {"x1", "x1y", -1},
        {"x1y", "x1", 1},
        {"abc", "abc", 0},
        {"a007", "a7", 0},
        {"", "", 0},
        {"", "a", -1},
        {"b", "a1", 1},
        {"1", "a", -1},
        {"file99999999999999999999", "file100000000000000000000", -1},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(naturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(naturalLess(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected == -1);
    }
    EXPECT_EQ(splitDigitRuns(QStringLiteral("ab12cd3")), (QStringList{"ab", "12", "cd", "3"}));
    EXPECT_TRUE(splitDigitRuns(QString()).isEmpty());

    std::string path = "a/b/c";
    toBackslashesInPlace(path);
    EXPECT_EQ(path, "a\\b\\c");
}
