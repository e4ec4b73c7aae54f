#pragma once
// Test helper: makes a command line current whose option `debug` holds
// exactly the given keywords and whose option expandfilenames has the given
// value (every other option at its default). With no keywords and
// expandfilenames on, no command line is current.

#include "config/commandline/C_CmdArgs.h"
#include "config/options/C_Options.h"

#include <string>
#include <vector>

inline void setDebugKeywordsForTest(const std::vector<std::string>& keywords, bool expandFilenames = true)
{
    if (keywords.empty() && expandFilenames) {
        C_CmdArgs::resetCurrent();
        return;
    }
    std::vector<std::string> copies(keywords);
    std::vector<char*> array;
    for (std::string& keyword : copies) array.push_back(&keyword[0]);
    array.push_back(nullptr);
    C_CmdArgs cmdArgs("kvcpp");
    cmdArgs.options()->debug().assign(array.data());
    cmdArgs.options()->expandfilenames().setValue(expandFilenames);
    cmdArgs.makeCurrent();
}
