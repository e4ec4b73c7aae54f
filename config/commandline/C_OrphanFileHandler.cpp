/*
 * Records each source-file argument once, with the absolute output directory in force when it was
 * named. Each call first adds the file to the process-wide command-line set; the handler then
 * keeps a deque of files, a name set that finds repeats, numbered output directories, and runs
 * marking where the directory number changes, which the iterator walks.
 */
#include "config/commandline/C_OrphanFileHandler.h"

#include "config/commandline/CommandLineFiles.h"
#include "config/commandline/CommandLineOperations.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/ProductEnvironment.h"

void C_OrphanFileHandler::handle(C_CmdArgs* cmdArgs, const std::string& word)
{
    U_Filename file = makeFileIdentity(fromProductEncoding(word));
    addCommandLineFile(file);
    // The output directory is the same for most files: made absolute (a
    // stat, an access, the working directory and their conversions) only
    // when it differs from the one before.
    std::string given = outputPath(cmdArgs);
    if (!m_lastOutputKnown || given != m_lastOutputGiven) {
        m_lastOutputFull = fullPath(given);
        m_lastOutputGiven = std::move(given);
        m_lastOutputKnown = true;
    }
    std::string directory = m_lastOutputFull;
    // After allTaken has cleared the name set, the next call rebuilds it from the recorded files,
    // so repeats are still found.
    if (m_named.empty())
        for (const U_Filename& named : m_files) m_named.insert(named.fullPathString());
    if (m_named.count(file.fullPathString()) != 0) return;
    // A new directory gets the next number, m_directories.size(); the stored key pointer stays
    // valid because std::map nodes do not move.
    const auto number = m_directoryNumbers.emplace(std::move(directory),
                                                   static_cast<std::uint32_t>(m_directories.size()));
    if (number.second) m_directories.push_back(&number.first->first);
    m_files.push_back(file);
    if (m_runs.empty() || m_runs.back().directory != number.first->second) {
        // If the run cannot be added, the file is taken back so that no file lacks a run.
        try {
            m_runs.push_back(DirectoryRun{m_files.size() - 1, number.first->second});
        } catch (...) {
            m_files.pop_back();
            throw;
        }
    }
    m_named.insert(file.fullPathString());
}
