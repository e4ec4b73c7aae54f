/*
 * Turns one described file into a diagnostics file: the output path comes from the source's file
 * identity, the file is opened, each described diagnostic becomes an M_Diagnostic at its file,
 * line and column and is sent unfiltered, and closeOutput ends the file. The identity cache is a
 * function-local static, so it lasts for the whole process and every call shares it.
 */
#include "tools/ErrFileGeneration.h"

#include "config/files/U_Filename.h"
#include "diagnostics/ErrorFileName.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_Output.h"

#include <map>

namespace {

// makeFileIdentity once per name: a million diagnostics name a few thousand files.
const U_Filename& fileIdentity(const std::string& name)
{
    static std::map<std::string, U_Filename> known;
    auto found = known.find(name);
    if (found == known.end()) found = known.emplace(name, makeFileIdentity(name)).first;
    return found->second;
}

} // namespace

std::string writeDescribedErrFile(const DescribedErrFile& file, const std::string& outputDirectory)
{
    std::string path = errorFileNameFor(outputDirectory, fileIdentity(file.source).fullPathInternal());
    openErrorFile(path);
    try {
        for (const DescribedDiagnostic& described : file.diagnostics) {
            U_LocationHandle location = createLocation(fileIdentity(described.file), described.line, described.column);
            U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(static_cast<std::int32_t>(described.message), location));
            if (described.hasText) diagnostic->addStringParam(described.text);
            sendDiagnosticUnfiltered(diagnostic);
        }
    } catch (...) {
        try {
            closeOutput();
        } catch (...) {
        }
        throw;
    }
    closeOutput();
    return path;
}
