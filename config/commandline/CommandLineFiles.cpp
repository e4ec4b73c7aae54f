/*
 * Keeps one function-local set of full paths, built on first use and shared process-wide.
 */
#include "config/commandline/CommandLineFiles.h"

U_FilenameSet& commandLineFileSet()
{
    static U_FilenameSet files;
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
