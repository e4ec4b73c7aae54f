// errgen: writes diagnostics files, as the analyser leaves them, from a text
// description (see ErrDescription.h), through the system's own writer.
//
// Usage: errgen [-o <output directory>] [<description file> ...]
// With no description file, or "-", the description is read from standard
// input. The output directory defaults to the working directory; the
// diagnostics file of source dir/a.c is <output directory>/a.c.err.
// Exit status: 0 done, 1 a file could not be written, 2 bad usage or a bad
// description line.

#include "tools/ErrDescription.h"
#include "tools/ErrFileGeneration.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: errgen [-o <output directory>] [<description file> ...]\n";
    return 2;
}

struct Totals {
    std::uint64_t files = 0;
    std::uint64_t diagnostics = 0;
};

void generate(std::istream& input, const std::string& name, const std::string& outputDirectory, Totals& totals)
{
    ErrDescriptionReader reader(input, name);
    DescribedErrFile file;
    while (reader.next(file)) {
        writeDescribedErrFile(file, outputDirectory);
        ++totals.files;
        totals.diagnostics += file.diagnostics.size();
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string outputDirectory = ".";
    std::vector<std::string> descriptions;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o") {
            if (++i >= argc) return usage();
            outputDirectory = argv[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else {
            descriptions.push_back(arg);
        }
    }
    if (descriptions.empty()) descriptions.push_back("-");

    Totals totals;
    try {
        for (const std::string& name : descriptions) {
            if (name == "-") {
                generate(std::cin, "<stdin>", outputDirectory, totals);
                continue;
            }
            std::ifstream input(name);
            if (!input) {
                std::cerr << "errgen: cannot read " << name << "\n";
                return 2;
            }
            generate(input, name, outputDirectory, totals);
        }
    } catch (const ErrDescriptionError& error) {
        std::cerr << "errgen: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "errgen: " << error.what() << "\n";
        return 1;
    }
    std::cout << "errgen: " << totals.files << " diagnostics files, " << totals.diagnostics << " diagnostics\n";
    return 0;
}
