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
    std::string directory = fullPath(outputPath(cmdArgs));
    std::pair<FileMap::iterator, bool> inserted = m_files.insert(Entry(file, directory));
    if (inserted.second) m_order.push_back(inserted.first);
}
