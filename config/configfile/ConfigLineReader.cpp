#include "config/configfile/ConfigLineReader.h"

namespace {

// One physical line, newline included; CR LF becomes LF as a text-mode read
// would do it. False when the file had no more characters.
bool readPhysicalLine(std::string& line, std::FILE* file)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.empty()) return false;
    std::string::size_type n = line.size();
    if (n >= 2 && line[n - 1] == '\n' && line[n - 2] == '\r') line.erase(n - 2, 1);
    return true;
}

bool endsWithContinuation(const std::string& line)
{
    std::string::size_type n = line.size();
    return n > 1 && line[n - 1] == '\n' && line[n - 2] == '\\';
}

} // namespace

bool readConfigLine(std::string& line, std::FILE* file)
{
    if (!readPhysicalLine(line, file)) return false;
    std::string next;
    while (endsWithContinuation(line)) {
        if (!readPhysicalLine(next, file)) break;
        line.erase(line.size() - 2);
        line += next;
    }
    return true;
}
