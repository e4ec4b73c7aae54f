#include "config/commandline/CommandLineFiles.h"

std::set<U_FilenameString>& commandLineFileSet()
{
    static std::set<U_FilenameString> files;
    return files;
}

void clearCommandLineFiles()
{
    commandLineFileSet().clear();
}

void addCommandLineFile(const U_Filename& file)
{
    commandLineFileSet().insert(file.fullPathString());
}
