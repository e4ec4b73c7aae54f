#include "driver/patch/FilePatch.h"
#include "driver/patch/Patch.h"
#include "driver/patch/PatchOp.h"
#include "driver/patch/PatchParser.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <climits>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

U_RefPtr<Patch> parseText(const std::string& text, U_RefPtr<Patch> start = U_RefPtr<Patch>())
{
    std::istringstream in(text);
    parsePatch(in, start);
    return start;
}

// The FilePatch of "a.c" parsed from the commands (one per line).
U_RefPtr<FilePatch> patchOf(const std::string& commands)
{
    U_RefPtr<Patch> patch = parseText("File: a.c\n" + commands);
    if (!patch)
        return U_RefPtr<FilePatch>();
    return patch->filePatch("a.c");
}

using Ranges = std::vector<std::tuple<int, int, int>>;

Ranges rangesOf(const FilePatch& filePatch)
{
    Ranges ranges;
    for (const PatchRange& r : filePatch.ranges())
        ranges.emplace_back(r.from, r.to, r.newStart);
    return ranges;
}

} // namespace

TEST(PatchTest, MapsLinesThroughTheCommands)
{
    const struct
    {
        const char* commands;
        std::vector<std::pair<int, int>> oldToNew;
    } cases[] = {
        {"", {{1, 1}, {7, 7}, {100000, 100000}}},
        {"5a6,8\n", {{1, 1}, {5, 5}, {6, 9}, {10, 13}}},
        {"3,4d2\n", {{2, 2}, {3, -1}, {4, -1}, {5, 3}, {9, 7}}},
        {"5c5\n", {{4, 4}, {5, -1}, {6, 6}}},
        {"2d1\n5a5\n", {{1, 1}, {2, -1}, {3, 2}, {4, 3}, {5, 4}, {6, 6}, {7, 7}}},
        // A change that grows the file, then one that shrinks it again.
        {"2,3c2,6\n8,10d10\n", {{1, 1}, {2, -1}, {3, -1}, {4, 7}, {7, 10}, {8, -1}, {10, -1}, {11, 11}}},
        // Everything removed, and everything added to an empty file.
        {"1,3d0\n", {{1, -1}, {3, -1}, {4, 1}}},
        {"0a1,3\n", {{1, 4}, {2, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("commands: ") + c.commands);
        U_RefPtr<FilePatch> filePatch = patchOf(c.commands);
        ASSERT_TRUE(filePatch.isSet());
        for (const auto& [oldLine, newLine] : c.oldToNew)
            EXPECT_EQ(filePatch->mapLine(oldLine), newLine) << "old line " << oldLine;
    }
}

TEST(PatchTest, RecordsTheRangesOfEachCommandShape)
{
    const struct
    {
        const char* line;
        Ranges ranges;
    } cases[] = {
        {"5a6", {{6, 6, 7}}},
        {"5a6,8", {{6, 6, 9}}},
        {"3d2", {{3, 3, -1}, {4, 4, 3}}},
        {"3,4d2", {{3, 4, -1}, {5, 5, 3}}},
        {"1,3c1,2", {{1, 3, -1}, {4, 4, 3}}},
        {"5c5", {{5, 5, -1}, {6, 6, 6}}},
        // Blanks after numbers and letters, runs of ',' and blanks.
        {"5 a 6", {{6, 6, 7}}},
        {"5, 7d4", {{5, 7, -1}, {8, 8, 5}}},
        {"5,,, ,7d4", {{5, 7, -1}, {8, 8, 5}}},
        // The first letter of the run decides.
        {"5cad6", {{5, 5, -1}, {6, 6, 7}}},
        // No command letter: nothing.
        {"7x9", {}},
        {"", {}},
        {"---", {}},
        {"< 5a6", {}},
        // Missing numbers read as 0.
        {"5a", {{6, 6, 1}}},
        {"a5", {{1, 1, 6}}},
        {"5,d2", {{1, 1, 3}, {5, 0, -1}}},
        // Shapes where only blanks or ',' follow: the rest is empty, so a
        // missing number reads as 0 and a missing letter records nothing.
        {"5 ", {}},
        {"5a ", {{6, 6, 1}}},
        {"5a   ", {{6, 6, 1}}},
        {"5,", {}},
        {"5,, , ", {}},
        {"5d ", {{5, 5, -1}, {6, 6, 1}}},
        {"5c6,", {{5, 5, -1}, {6, 6, 1}}},
        // A number that does not fit into an int reads as 0; the largest int
        // plus one wraps around instead of overflowing.
        {"99999999999a1", {{1, 1, 2}}},
        {"2147483647a1", {{INT_MIN, INT_MIN, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("line: \"") + c.line + "\"");
        U_RefPtr<FilePatch> filePatch = patchOf(std::string(c.line) + "\n");
        ASSERT_TRUE(filePatch.isSet());
        EXPECT_EQ(rangesOf(*filePatch), c.ranges);
    }
}

TEST(PatchTest, ReadsFileLines)
{
    // Trailing blanks are cut from the name.
    U_RefPtr<Patch> patch = parseText("File: a.c  \n5c5\n");
    ASSERT_TRUE(patch.isSet());
    ASSERT_TRUE(patch->filePatch("a.c").isSet());
    EXPECT_EQ(patch->filePatch("a.c")->fileName(), "a.c");
    EXPECT_EQ(patch->filePatch("a.c")->mapLine(5), -1);
    EXPECT_FALSE(patch->filePatch("a.c  ").isSet());
    EXPECT_FALSE(patch->filePatch("A.C").isSet()) << "names compare byte by byte";

    // Not file lines: exactly "File: ", other spellings. Without any file
    // line there is no Patch at all.
    for (const char* text : {"File: \n5c5\n", "File:a.c\n5c5\n", "file: a.c\n5c5\n", " File: a.c\n",
                             "5c5\n3d2\n", ""}) {
        EXPECT_FALSE(parseText(text).isSet()) << "text: " << text;
    }

    // The last line may lack its newline.
    U_RefPtr<Patch> unterminated = parseText("File: b.c\n3,4d2");
    ASSERT_TRUE(unterminated.isSet());
    EXPECT_EQ(unterminated->filePatch("b.c")->mapLine(5), 3);
}

TEST(PatchTest, KeepsOneFilePatchPerName)
{
    U_RefPtr<Patch> patch = parseText("5c5\n"                 // before any file: skipped
                                      "File: a.c\n3d2\n"
                                      "File: b.c\n1d0\n"
                                      "File: a.c\n1d0\n"); // a.c again: lost
    ASSERT_TRUE(patch.isSet());
    EXPECT_EQ(rangesOf(*patch->filePatch("a.c")), (Ranges{{3, 3, -1}, {4, 4, 3}}));
    EXPECT_EQ(rangesOf(*patch->filePatch("b.c")), (Ranges{{1, 1, -1}, {2, 2, 1}}));

    // addFilePatch refuses a second FilePatch of a name, and none.
    U_RefPtr<FilePatch> other(new FilePatch("a.c"));
    EXPECT_FALSE(patch->addFilePatch(other));
    EXPECT_FALSE(patch->addFilePatch(U_RefPtr<FilePatch>()));
    EXPECT_TRUE(patch->addFilePatch(U_RefPtr<FilePatch>(new FilePatch("c.c"))));
}

TEST(PatchTest, ParseStartingFromAGivenPatch)
{
    U_RefPtr<Patch> start(new Patch);
    start->addFilePatch(U_RefPtr<FilePatch>(new FilePatch("old.c")));
    // Commands before the first file line belong to no file and are skipped.
    U_RefPtr<Patch> patch = parseText("5c5\nFile: new.c\n2d1\n", start);
    ASSERT_EQ(patch.get(), start.get());
    EXPECT_TRUE(patch->filePatch("old.c").isSet());
    EXPECT_TRUE(patch->filePatch("old.c")->ranges().empty());
    EXPECT_EQ(patch->filePatch("new.c")->mapLine(3), 2);
}

TEST(PatchTest, RangeOperations)
{
    FilePatch filePatch("x");
    filePatch.addRange(3, 4, -1);
    filePatch.addRange(3, 4, 7); // same from and to: the first one stays
    filePatch.addRange(3, 5, 9);
    EXPECT_EQ(rangesOf(filePatch), (Ranges{{3, 4, -1}, {3, 5, 9}}));
    // Line 3 lies in the first range; 4 and 5 (the last range's own `to`)
    // lie in the last one, which precedes them; 6 is shifted by it.
    EXPECT_EQ(filePatch.mapLine(3), -1);
    EXPECT_EQ(filePatch.mapLine(4), 10);
    EXPECT_EQ(filePatch.mapLine(5), 11);
    EXPECT_EQ(filePatch.mapLine(6), 10);

    // The single-number forms record what the range forms record.
    FilePatch a("a"), b("b");
    a.applyAdd(5, 6);
    b.applyAdd(5, LineRange{6, 6});
    a.applyRemove(8, 7);
    b.applyRemove(LineRange{8, 8}, 7);
    a.applyChange(10, 9);
    b.applyChange(LineRange{10, 10}, LineRange{9, 9});
    a.applyChange(12, LineRange{11, 13});
    b.applyChange(LineRange{12, 12}, LineRange{11, 13});
    a.applyChange(LineRange{15, 16}, 16);
    b.applyChange(LineRange{15, 16}, LineRange{16, 16});
    EXPECT_EQ(rangesOf(a), rangesOf(b));
    EXPECT_EQ(rangesOf(a).size(), 9u);
}

TEST(PatchTest, WritesPatchOpsAndErrorText)
{
    std::ostringstream out;
    out << PatchOp::Add << ' ' << PatchOp::Remove << ' ' << PatchOp::Change << ' '
        << static_cast<PatchOp>(7);
    EXPECT_EQ(out.str(), "Add Remove Change 7");

    std::istringstream in("File: a.c\n5c5\nxyz\n");
    PatchParser parser(in);
    parser.parse();
    EXPECT_EQ(parser.errorText(), "Patch file error at line : 3\nxyz\n");
}

// ---------------------------------------------------------------------------
// Against GNU diff: random pairs of line files, the normal-format output of
// `diff old new` parsed as a patch; every old line that the diff keeps must
// map to the line it is kept as (the common subsequence that the hunks
// imply), every deleted or changed line to -1.

namespace {

struct DiffCommand
{
    int left1, left2;
    char op;
    int right1, right2;
};

// Reads the digits at `at` into `value`; false when there are none.
bool readNumber(const std::string& line, std::size_t& at, int& value)
{
    const std::size_t start = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at == start)
        return false;
    value = std::stoi(line.substr(start, at - start));
    return true;
}

// "N" or "N,M" at `at`.
bool readSide(const std::string& line, std::size_t& at, int& first, int& last)
{
    if (!readNumber(line, at, first))
        return false;
    last = first;
    if (at < line.size() && line[at] == ',') {
        ++at;
        return readNumber(line, at, last);
    }
    return true;
}

// The command lines of diff's normal output, read strictly and independently
// of the parser under test.
std::vector<DiffCommand> commandsOf(const std::string& diffOutput)
{
    std::vector<DiffCommand> commands;
    std::istringstream in(diffOutput);
    std::string line;
    while (std::getline(in, line)) {
        DiffCommand c;
        std::size_t at = 0;
        if (!readSide(line, at, c.left1, c.left2) || at >= line.size())
            continue;
        c.op = line[at++];
        if (c.op != 'a' && c.op != 'c' && c.op != 'd')
            continue;
        if (!readSide(line, at, c.right1, c.right2) || at != line.size())
            continue;
        commands.push_back(c);
    }
    return commands;
}

// The lines that the diff step passes on: trimmed, not empty, holding none of
// '<', '>' and '-', and starting with a digit.
std::string filtered(const std::string& diffOutput)
{
    std::istringstream in(diffOutput);
    std::string line, result;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line.find_first_of("<>-") != std::string::npos || line[0] < '0' || line[0] > '9')
            continue;
        result += line + "\n";
    }
    return result;
}

class PatchDiffOracleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string writeLines(const std::string& name, const std::vector<std::string>& lines)
    {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream out(path, std::ios::binary);
        for (const auto& line : lines)
            out << line << '\n';
        return path;
    }

    std::string runDiff(const std::string& oldPath, const std::string& newPath)
    {
        QProcess diff;
        diff.start("diff", QStringList() << QString::fromStdString(oldPath)
                                         << QString::fromStdString(newPath));
        EXPECT_TRUE(diff.waitForFinished(60000));
        EXPECT_LE(diff.exitCode(), 1) << diff.readAllStandardError().toStdString();
        return diff.readAllStandardOutput().toStdString();
    }

    // Diffs the pair, parses the output and checks every old line's mapping.
    void check(const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines)
    {
        const std::string output =
            runDiff(writeLines("old.txt", oldLines), writeLines("new.txt", newLines));
        SCOPED_TRACE("diff output:\n" + output);

        const int oldCount = int(oldLines.size());
        const int newCount = int(newLines.size());
        std::vector<bool> oldGone(oldCount + 1, false), newAdded(newCount + 1, false);
        for (const DiffCommand& c : commandsOf(output)) {
            if (c.op != 'a')
                for (int l = c.left1; l <= c.left2; ++l)
                    oldGone.at(l) = true;
            if (c.op != 'd')
                for (int l = c.right1; l <= c.right2; ++l)
                    newAdded.at(l) = true;
        }
        std::vector<int> expected(oldCount + 1, -1);
        int newLine = 1;
        for (int oldLine = 1; oldLine <= oldCount; ++oldLine) {
            if (oldGone[oldLine])
                continue;
            while (newLine <= newCount && newAdded[newLine])
                ++newLine;
            ASSERT_LE(newLine, newCount);
            ASSERT_EQ(oldLines[oldLine - 1], newLines[newLine - 1]) << "oracle out of step";
            expected[oldLine] = newLine++;
        }

        for (const std::string& text : {output, filtered(output)}) {
            U_RefPtr<Patch> patch = parseText("File: src/a file.c\n" + text);
            ASSERT_TRUE(patch.isSet());
            U_RefPtr<FilePatch> filePatch = patch->filePatch("src/a file.c");
            ASSERT_TRUE(filePatch.isSet());
            for (int oldLine = 1; oldLine <= oldCount; ++oldLine)
                ASSERT_EQ(filePatch->mapLine(oldLine), expected[oldLine]) << "old line " << oldLine;
        }
    }

    QTemporaryDir m_dir;
};

// Lines from a small vocabulary, so that the files share many lines; some look
// like diff commands or separators.
std::vector<std::string> randomLines(std::mt19937& rng, int count, int vocabulary)
{
    static const char* const words[] = {"a", "b", "c", "5a6", "---", "d", "1,2d3", "e", "f", "g"};
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const unsigned pick = rng() % unsigned(vocabulary);
        lines.push_back(pick < 10 ? words[pick] : "line " + std::to_string(pick));
    }
    return lines;
}

// A copy of the lines with a few random deletions, insertions and changes.
std::vector<std::string> edited(std::mt19937& rng, std::vector<std::string> lines, int edits,
                                int vocabulary)
{
    for (int i = 0; i < edits; ++i) {
        const unsigned at = lines.empty() ? 0 : rng() % unsigned(lines.size() + 1);
        const int kind = int(rng() % 3);
        const int length = 1 + int(rng() % 4);
        if (kind == 0) {
            for (int k = 0; k < length && at < lines.size(); ++k)
                lines.erase(lines.begin() + at);
        } else if (kind == 1) {
            const auto added = randomLines(rng, length, vocabulary);
            lines.insert(lines.begin() + std::min<std::size_t>(at, lines.size()), added.begin(),
                         added.end());
        } else {
            for (int k = 0; k < length && at + k < lines.size(); ++k)
                lines[at + k] = randomLines(rng, 1, vocabulary)[0];
        }
    }
    return lines;
}

} // namespace

TEST_F(PatchDiffOracleTest, SmallRandomPairs)
{
    std::mt19937 rng(20240521);
    for (int iteration = 0; iteration < 400; ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        const int vocabulary = 2 + int(rng() % 9);
        const auto oldLines = randomLines(rng, int(rng() % 13), vocabulary);
        const auto newLines = (iteration % 2 == 0)
                                  ? randomLines(rng, int(rng() % 13), vocabulary)
                                  : edited(rng, oldLines, 1 + int(rng() % 3), vocabulary);
        check(oldLines, newLines);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(PatchDiffOracleTest, LargerEditedFiles)
{
    std::mt19937 rng(77);
    for (int iteration = 0; iteration < 12; ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        const int count = 200 + int(rng() % 4000);
        const int vocabulary = 10 + int(rng() % 1000);
        const auto oldLines = randomLines(rng, count, vocabulary);
        check(oldLines, edited(rng, oldLines, 1 + int(rng() % 60), vocabulary));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(PatchDiffOracleTest, EmptyAndIdenticalFiles)
{
    const std::vector<std::string> none, some = {"a", "b", "c"};
    check(none, none);
    check(none, some);
    check(some, none);
    check(some, some);
}
