// Shows how a baseline follows a file across an edit: the file's identifier
// (MD5 of its contents) tells whether it changed, and the line patch parsed
// from GNU diff's output carries each baselined finding to its new line or
// drops it.
//
// usage: carry_lines OLD NEW BASELINE < diff-output-with-File-line

#include "driver/FilePatch.h"
#include "driver/MD5.h"
#include "driver/Patch.h"
#include "driver/PatchParser.h"

#include <QFile>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
std::string identifier(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
    MD5 digest(&file);
    char* hex = digest.hex_digest();
    std::string text(hex);
    delete[] hex;
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: carry_lines OLD NEW BASELINE < diff-output\n";
        return 2;
    }
    const std::string oldId = identifier(argv[1]);
    const std::string newId = identifier(argv[2]);
    std::cout << "identifier when baselined: " << oldId << "\n"
              << "identifier now:            " << newId << "\n";
    if (oldId == newId) {
        std::cout << "unchanged: every finding stays where it is\n";
        return 0;
    }

    U_RefPtr<Patch> patch;
    parsePatch(std::cin, patch);
    U_RefPtr<FilePatch> filePatch = patch.isSet() ? patch->filePatch("calc.c") : U_RefPtr<FilePatch>();

    std::ifstream baseline(argv[3]);
    std::string line;
    while (std::getline(baseline, line)) {
        std::istringstream fields(line);
        int oldLine = 0;
        std::string message;
        fields >> oldLine;
        std::getline(fields >> std::ws, message);
        const int newLine = filePatch.isSet() ? filePatch->mapLine(oldLine) : oldLine;
        std::cout << "  line " << oldLine << " -> ";
        if (newLine < 0)
            std::cout << "dropped (line changed)";
        else
            std::cout << "line " << newLine;
        std::cout << "   [" << message << "]\n";
    }
    return 0;
}
