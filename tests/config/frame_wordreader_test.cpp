// The word syntax of argument files.

#include "config/configfile/VariableSubstitution.h"
#include "config/sources/WordReader.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes the bytes to an anonymous temporary file, rewinds it and calls readWord until it returns
// an empty word. An empty word is the only end signal, so a quoted empty word also ends the list,
// as the `a "" b` case shows.
std::vector<std::string> wordsOf(const std::string& bytes, bool substitute = true)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    WordReader reader;
    std::vector<std::string> words;
    for (;;) {
        std::string word = reader.readWord(file, substitute);
        // Stops on the first empty word; words after it are never read.
        if (word.empty()) break;
        words.push_back(word);
    }
    std::fclose(file);
    return words;
}

} // namespace

TEST(FrameWordReader, SplitsQuotesCommentsAndContinuations)
{
    // The variable that the `$` and `${}` cases substitute.
    setEnv("FRAME_WR_HOME", "/home/u");
    struct Case {
        const char* bytes;
        std::vector<std::string> words;
    } cases[] = {
        {"  -a  b\t\tc\n\n d", {"-a", "b", "c", "d"}},
        {"\"a b\"c 'x \"y' z", {"a bc", "x \"y", "z"}},
        {"* comment line\n-x * y\n", {"-x", "*", "y"}},
        {" * not a comment\n", {"*", "not", "a", "comment"}},
        {"-op\\\nt a\\b\n", {"-opt", "a\\b"}},
        {"\"open quote\nnext line\n", {"open quotenext", "line"}},
        {"a \"\" b\n", {"a"}},                     // an empty quoted word ends the file's words
        {"$FRAME_WR_HOME/x ${FRAME_WR_HOME}y a$$b\n", {"/home/u/x", "/home/uy", "a$b"}},
        {"\\$FRAME_WR_HOME\n", {"\\/home/u"}},     // a backslash does not stop substitution
        {"dos\r\nline\r\n", {"dos", "line"}},
        {"no newline at end", {"no", "newline", "at", "end"}},
        {"", {}},
    };
    // Streams the input text as the failure message, so a failing case shows which bytes it read.
    for (const Case& c : cases) EXPECT_EQ(wordsOf(c.bytes), c.words) << c.bytes;
    // With substitution off, the variable reference stays as literal text.
    EXPECT_EQ(wordsOf("$FRAME_WR_HOME\n", false), std::vector<std::string>{"$FRAME_WR_HOME"});
}

TEST(FrameWordReader, ReadsVeryLongLinesWhole)
{
    // After substitution the second line becomes one 40000-character word, twice the length of the
    // first word.
    std::string big(20000, 'w');
    setEnv("FRAME_WR_BIG", big.c_str());
    EXPECT_EQ(wordsOf(big + " x\n$FRAME_WR_BIG$FRAME_WR_BIG\n"),
              (std::vector<std::string>{big, "x", big + big}));
}

TEST(FrameWordReader, BadlyFormedBraceDropsRestOfLine)
{
    testing::internal::CaptureStdout();
    // Each bad brace reports its line on standard output and drops the rest of that line, so "b"
    // is lost but "c" on the next line is read. The last line has no newline, so its message has
    // no blank line after the shown text.
    std::vector<std::string> words = wordsOf("a ${X b\nc\nd ${Y");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nERROR: Badly formed variable substitution:\n\ta ${X b\n\n"
              "\nERROR: Badly formed variable substitution:\n\td ${Y\n");
    EXPECT_EQ(words, (std::vector<std::string>{"a", "c", "d"}));
}

TEST(FrameWordReader, ArbitraryBytesNeverReadPastTheText)
{
    // Texts made of the characters that steer the readers, in every mix;
    // the sanitizer builds catch any read past the end.
    const char alphabet[] = {'$', '{', '}', '\\', '"', '\'', '\n', '\r', ' ', '*', 'A', '_', '\0', '\xff'};
    // A fixed seed makes every round reproducible; the length is taken before the first step, so
    // texts run from 0 to 23 characters.
    unsigned state = 12345;
    testing::internal::CaptureStdout();
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int length = static_cast<int>(state % 24);
        for (int i = 0; i < length; ++i) {
            // A linear congruential step; the index uses the bits above 16, because the low bits
            // of this generator cycle quickly.
            state = state * 1103515245u + 12345u;
            text.push_back(alphabet[(state >> 16) % sizeof alphabet]);
        }
        // Every text runs with the stop-at-newline flag both off and on, and each of those with
        // escapes off and on.
        for (bool stop : {false, true}) {
            for (bool escapes : {false, true}) {
                std::string line = text;
                substituteVariables(line, stop, true, escapes);
            }
            // Without substitution and escapes the text is only cut at its end.
            std::string line = text;
            substituteVariables(line, stop, false, false);
            // With the stop flag, the text is expected to be cut at its first newline; when there
            // is none, find gives npos and substr keeps the whole text.
            EXPECT_EQ(line, stop ? text.substr(0, text.find('\n')) : text);
        }
        // The words are not checked: this round only has to finish without reading past the text.
        wordsOf(text);
    }
    // The captured error messages are discarded; they are captured only to keep them out of the
    // test log.
    testing::internal::GetCapturedStdout();
}
