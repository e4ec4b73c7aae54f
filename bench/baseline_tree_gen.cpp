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
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kSourceLines = 300;
constexpr int kHeaderLines = 150;
constexpr int kHeadersPerSource = 4;
constexpr int kFindingsPerHeader = 8;
constexpr int kDiagnosticsPerSource = 100;

struct Finding {
    std::uint32_t line, column, message;
    std::string text;
    bool operator<(const Finding& other) const
    {
        return std::tie(line, column, message) < std::tie(other.line, other.column, other.message);
    }
};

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
        std::ofstream reported(m_dir + "/reported.lst");
        std::ofstream rows(m_dir + "/rows.csv");
        std::ofstream list(m_dir + "/files.lst");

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
            for (const Finding& f : findings) rows << h + 1 << ",0," << f.line << "," << f.column << "," << f.message << ",1\n";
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
            for (const Finding& f : distinct)
                rows << fileNumber << ",0," << f.line << "," << f.column << "," << f.message << ",1\n";
            rowCount += distinct.size();
            diagnostics += writeErrFile(name, included, headerNames, headerFindings, own);
        }
        std::cout << m_sources << " source files, " << m_headers << " headers, " << diagnostics << " diagnostics, "
                  << rowCount << " distinct rows\n";
    }

private:
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(m_random); }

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

    std::uint64_t writeErrFile(const std::string& source, const std::set<int>& included,
                               const std::vector<std::string>& headerNames,
                               const std::vector<std::vector<Finding>>& headerFindings, const std::vector<Finding>& own)
    {
        std::string base = source.substr(source.rfind('/') + 1);
        openErrorFile(m_dir + "/out/" + base + ".err");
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
