// Generator of the baseline benchmark's analysis: a source tree of many C
// files over shared headers, the diagnostics file of every source file
// (written through the system's own writer, as the analyser leaves them),
// and what the reference import needs.
//
// Usage: baseline_tree_gen <directory> [source files, default 10000]
//
// In <directory> (which must exist and be empty):
//   src/mNNN/fNNNNN.c  the source files, 100 per directory, 300 lines each
//   src/include/gNN/hNNNNN.h  the headers, one fifth as many, 150 lines each
//   out/fNNNNN.c.err   one diagnostics file per source file: 100 diagnostics,
//                      32 of them in the 4 headers it includes (8 findings per
//                      header, located in the header and included from the
//                      source's #include line), 68 in the source itself
//   files.lst          the source files, relative to <directory>
//   reported.lst       every reported file (headers and sources), relative
//   rows.csv           the distinct baseline rows (file number, state, line,
//                      column, message, tag); file numbers count the lines of
//                      reported.lst from 1
//   edits/             the edit of every tenth source file (f00000.c,
//                      f00010.c, ...): a few lines deleted and, further down,
//                      a few new lines inserted, each new line with a new
//                      finding; its diagnostics file written again for the
//                      edited text (findings on deleted lines gone, those
//                      below moved). edits/src/... and edits/out/... hold the
//                      edited files under the names of the originals;
//                      edits/edited-10.lst names the edited sources (10% of
//                      them) and edits/edited-1.lst every hundredth (1%).
//   edits/rows-10.csv  the rows of the baseline after the run over the tree
//   edits/rows-1.csv   with 10% (1%) of the sources edited, starting from the
//                      baseline in which a row is active when
//                      (line * 7 + message) % 4 = 0: an edited file's rows
//                      are its new findings, active where an active row of
//                      the same message was moved onto their line
// Prints the counts.

#include "config/files/FileUtils.h"
#include "config/files/U_Filename.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_Output.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kSourceLines = 300;
constexpr int kHeaderLines = 150;
constexpr int kHeadersPerSource = 4;
constexpr int kFindingsPerHeader = 8;
constexpr int kDiagnosticsPerSource = 100;
// Every kEditEvery-th source is edited in the 10% share, every
// kEditEvery * 10-th in the 1% share.
constexpr int kEditEvery = 10;

// The state a row has in the baseline the edit runs start from.
int activeByRule(std::uint32_t line, std::uint32_t message)
{
    return (static_cast<std::uint64_t>(line) * 7 + message) % 4 == 0 ? 1 : 0;
}

// The edit of one source file, in the lines of the original: lines
// [deleteFrom, deleteFrom + deleted) are removed and `inserted` new lines
// follow original line `insertAfter`.
struct Edit {
    int deleteFrom, deleted, insertAfter, inserted;

    explicit Edit(int source)
        : deleteFrom(20 + source % 50), deleted(1 + source % 5), insertAfter(deleteFrom + 100 + source % 30),
          inserted(1 + source % 7)
    {
    }
    // The line of the edited file that original line `line` became; 0 for
    // a deleted line.
    std::uint32_t map(std::uint32_t line) const
    {
        const auto l = static_cast<int>(line);
        if (l < deleteFrom)
            return line;
        if (l < deleteFrom + deleted)
            return 0;
        return static_cast<std::uint32_t>(l <= insertAfter ? l - deleted : l - deleted + inserted);
    }
    // The edited file's first inserted line.
    int firstInserted() const { return insertAfter - deleted + 1; }
};

struct Finding {
    std::uint32_t line, column, message;
    std::string text;
    bool operator<(const Finding& other) const
    {
        return std::tie(line, column, message) < std::tie(other.line, other.column, other.message);
    }
};

// One row of the floor's import, as CSV: file, state, line, column,
// message, tag 1.
void writeRow(std::ostream& out, std::uint64_t file, int state, const Finding& f)
{
    out << file << "," << state << "," << f.line << "," << f.column << "," << f.message << ",1\n";
}

std::string numbered(const char* prefix, int number, int width)
{
    std::string digits = std::to_string(number);
    return prefix + std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') + digits;
}

void makeDirectory(const std::string& path)
{
    std::filesystem::create_directories(path);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

class TreeGenerator {
public:
    TreeGenerator(std::string directory, int sources)
        : m_dir(std::move(directory)), m_sources(sources), m_headers(sources / 5 > 0 ? sources / 5 : 1), m_random(4711)
    {
    }

    void run()
    {
        makeDirectory(m_dir + "/src");
        makeDirectory(m_dir + "/src/include");
        makeDirectory(m_dir + "/out");
        makeDirectory(m_dir + "/edits/out");
        std::ofstream reported(m_dir + "/reported.lst");
        std::ofstream rows(m_dir + "/rows.csv");
        std::ofstream list(m_dir + "/files.lst");
        std::ofstream edited10(m_dir + "/edits/edited-10.lst"), edited1(m_dir + "/edits/edited-1.lst");
        std::ofstream rows10(m_dir + "/edits/rows-10.csv"), rows1(m_dir + "/edits/rows-1.csv");

        // Headers first: each with its fixed findings.
        std::vector<std::string> headerNames;
        std::vector<std::vector<Finding>> headerFindings;
        for (int h = 0; h < m_headers; ++h) {
            std::string dir = "src/include/" + numbered("g", h / 100, 2);
            if (h % 100 == 0) makeDirectory(m_dir + "/" + dir);
            std::string name = dir + "/" + numbered("h", h, 5) + ".h";
            writeText(m_dir + "/" + name, fileText(name, kHeaderLines));
            std::set<Finding> findings;
            while (findings.size() < kFindingsPerHeader) findings.insert(finding(kHeaderLines));
            headerNames.push_back(name);
            headerFindings.emplace_back(findings.begin(), findings.end());
            reported << name << "\n";
            for (const Finding& f : findings) {
                writeRow(rows, h + 1, 0, f);
                for (std::ofstream* share : {&rows10, &rows1}) writeRow(*share, h + 1, activeByRule(f.line, f.message), f);
            }
        }

        std::uint64_t diagnostics = 0, rowCount = static_cast<std::uint64_t>(m_headers) * kFindingsPerHeader;
        for (int s = 0; s < m_sources; ++s) {
            std::string dir = "src/" + numbered("m", s / 100, 3);
            if (s % 100 == 0) makeDirectory(m_dir + "/" + dir);
            std::string name = dir + "/" + numbered("f", s, 5) + ".c";
            // Header s % headers first, so that every header is reported.
            std::set<int> included{s % m_headers};
            while (static_cast<int>(included.size()) < kHeadersPerSource && static_cast<int>(included.size()) < m_headers)
                included.insert(static_cast<int>(pick(static_cast<std::uint32_t>(m_headers))));
            std::string text;
            for (int h : included) text += "#include \"" + headerNames[h].substr(4) + "\"\n";
            text += fileText(name, kSourceLines - kHeadersPerSource);
            writeText(m_dir + "/" + name, text);
            const bool edited = s % kEditEvery == 0;
            std::string editedText;
            if (edited) {
                makeDirectory(m_dir + "/edits/" + dir);
                editedText = editText(text, Edit(s));
                writeText(m_dir + "/edits/" + name, editedText);
                edited10 << name << "\n";
                if (s % (kEditEvery * 10) == 0)
                    edited1 << name << "\n";
            }
            list << name << "\n";
            reported << name << "\n";

            std::vector<Finding> own;
            std::set<Finding> distinct;
            int ownCount = kDiagnosticsPerSource - static_cast<int>(included.size()) * kFindingsPerHeader;
            for (int i = 0; i < ownCount; ++i) {
                own.push_back(finding(kSourceLines));
                distinct.insert(own.back());
            }
            std::uint64_t fileNumber = static_cast<std::uint64_t>(m_headers) + s + 1;
            std::ostringstream unedited;
            for (const Finding& f : distinct) {
                writeRow(rows, fileNumber, 0, f);
                writeRow(unedited, fileNumber, activeByRule(f.line, f.message), f);
            }
            rowCount += distinct.size();
            diagnostics += writeErrFile(name, "out", included, headerNames, headerFindings, own);
            if (!edited) {
                rows10 << unedited.str();
                rows1 << unedited.str();
                continue;
            }
            const std::string editedRows = editFindings(fileNumber, Edit(s), name, included, headerNames,
                                                        headerFindings, own);
            rows10 << editedRows;
            rows1 << (s % (kEditEvery * 10) == 0 ? editedRows : unedited.str());
        }
        std::cout << m_sources << " source files, " << m_headers << " headers, " << diagnostics << " diagnostics, "
                  << rowCount << " distinct rows\n";
    }

private:
    // `text` with the lines of `edit` deleted and new lines inserted.
    std::string editText(const std::string& text, const Edit& edit)
    {
        EditDraws draws(*this);
        std::istringstream in(text);
        std::string out, line;
        for (int l = 1; std::getline(in, line); ++l) {
            if (l < edit.deleteFrom || l >= edit.deleteFrom + edit.deleted)
                out += line + "\n";
            if (l == edit.insertAfter)
                for (int i = 0; i < edit.inserted; ++i)
                    out += "int edited" + std::to_string(i) + "_" + std::to_string(pick(1000000)) + "(void) { return "
                           + std::to_string(i) + "; }\n";
        }
        return out;
    }

    // Writes the diagnostics file of the edited source and returns its rows
    // after the edit run, as CSV lines: the findings moved with their lines
    // (those on deleted lines dropped) and one new finding on each inserted
    // line; a row is active when an active row of its message was moved
    // onto its line.
    std::string editFindings(std::uint64_t fileNumber, const Edit& edit, const std::string& name,
                             const std::set<int>& included, const std::vector<std::string>& headerNames,
                             const std::vector<std::vector<Finding>>& headerFindings, const std::vector<Finding>& own)
    {
        EditDraws draws(*this);
        std::vector<Finding> moved;
        std::set<std::pair<std::uint32_t, std::uint32_t>> carried;  // (new line, message)
        for (const Finding& f : own) {
            const std::uint32_t line = edit.map(f.line);
            if (line == 0)
                continue;
            if (activeByRule(f.line, f.message))
                carried.insert({line, f.message});
            moved.push_back(f);
            moved.back().line = line;
        }
        for (int i = 0; i < edit.inserted; ++i) {
            moved.push_back(finding(1));
            moved.back().line = static_cast<std::uint32_t>(edit.firstInserted() + i);
        }
        writeErrFile(name, "edits/out", included, headerNames, headerFindings, moved);
        std::ostringstream rows;
        for (const Finding& f : std::set<Finding>(moved.begin(), moved.end()))
            writeRow(rows, fileNumber, carried.count({f.line, f.message}) ? 1 : 0, f);
        return rows.str();
    }

    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(*m_draws); }

    // While it lives the edits draw from their own sequence: the original
    // tree is the same as without them.
    struct EditDraws {
        explicit EditDraws(TreeGenerator& generator) : g(generator) { g.m_draws = &g.m_editRandom; }
        ~EditDraws() { g.m_draws = &g.m_random; }
        TreeGenerator& g;
    };

    Finding finding(int lines)
    {
        static const char* words[] = {"implicit conversion loses precision", "value may be null here",
                                      "result of call is ignored", "signed and unsigned compared",
                                      "variable could be const", "unreachable code", "magic number",
                                      "narrowing conversion in initialiser"};
        Finding f{1 + pick(static_cast<std::uint32_t>(lines)), 1 + pick(60), 1000 + pick(3000), ""};
        f.text = words[pick(8)];
        return f;
    }

    // Plain C lines, different in every file.
    std::string fileText(const std::string& name, int lines)
    {
        std::string text = "/* " + name + " */\n";
        for (int i = 2; i <= lines; ++i)
            text += "int v" + std::to_string(i) + "_" + std::to_string(pick(1000000)) + "(int x) { return x * "
                    + std::to_string(i) + "; }\n";
        return text;
    }

    U_Filename identity(const std::string& relative)
    {
        return U_Filename(m_absolute + "/" + relative, relative);
    }

    // Writes the diagnostics file of `source` into `outDirectory` (relative
    // to the tree).
    std::uint64_t writeErrFile(const std::string& source, const std::string& outDirectory,
                               const std::set<int>& included,
                               const std::vector<std::string>& headerNames,
                               const std::vector<std::vector<Finding>>& headerFindings, const std::vector<Finding>& own)
    {
        std::string base = source.substr(source.rfind('/') + 1);
        openErrorFile(m_dir + "/" + outDirectory + "/" + base + ".err");
        U_Filename sourceFile = identity(source);
        std::uint64_t count = 0;
        auto send = [&](const U_LocationHandle& location, const Finding& f) {
            U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(static_cast<std::int32_t>(f.message), location));
            diagnostic->addStringParam(f.text);
            sendDiagnosticUnfiltered(diagnostic);
            ++count;
        };
        std::uint32_t includeLine = 1;
        for (int h : included) {
            U_LocationHandle includedFrom = createLocation(sourceFile, includeLine++, 0);
            U_Filename header = identity(headerNames[h]);
            for (const Finding& f : headerFindings[h])
                send(createLocationWithInclLoc(includedFrom, header, f.line, f.column), f);
        }
        for (const Finding& f : own) send(createLocation(sourceFile, f.line, f.column), f);
        closeOutput();
        return count;
    }

    std::string m_dir;
    std::string m_absolute = fullPath(m_dir);
    int m_sources;
    int m_headers;
    std::mt19937 m_random;
    std::mt19937 m_editRandom{815};
    std::mt19937* m_draws = &m_random;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <directory> [source files, default 10000]\n", argv[0]);
        return 2;
    }
    int sources = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (sources < 1) return 2;
    try {
        TreeGenerator(argv[1], sources).run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
