#pragma once
// The driver log's lines as tests compare them: every line must begin with
// the time stamp "hh:mm:ss.zzz dd/MM/yyyy" and "\t : ", which is cut off.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace log_lines {

// The pattern of a line's beginning: the time stamp and "\t : ".
inline const char* stampPattern()
{
    return R"(\d\d:\d\d:\d\d\.\d\d\d \d\d/\d\d/\d\d\d\d\t : )";
}

// The messages of a log text, in order; a line without the stamp fails the
// calling test.
inline std::vector<std::string> messages(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    const std::regex stamp(std::string("^") + stampPattern());
    while (std::getline(in, line)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(line, match, stamp)) << line;
        lines.push_back(match.suffix());
    }
    return lines;
}

}  // namespace log_lines
