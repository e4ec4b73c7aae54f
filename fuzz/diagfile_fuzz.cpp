// Fuzz target for the diagnostics file reader: any bytes are read as a
// diagnostics file; whatever is accepted is formatted, written back through
// the writer and read again, which must give as many diagnostics and records.

#include "FuzzSupport.h"

#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_Output.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const std::string& workDirectory()
{
    return fuzzsupport::workDirectory("diagfile");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = workDirectory() + "/in.c.err";
    const std::string output = workDirectory() + "/out.c.err";
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    U_RefPtr<M_InputTarn> read = readErrorFileAt(workDirectory() + "/in.c", input);
    if (!read.isSet()) return 0;

    std::size_t length = 0;
    for (auto it = read->diagnosticsBegin(); it != read->diagnosticsEnd(); ++it) length += (*it)->toString().size();
    (void)length;

    openErrorFile(output);
    std::size_t diagnostics = 0;
    std::size_t records = 0;
    for (auto it = read->diagnosticsBegin(); it != read->diagnosticsEnd(); ++it, ++diagnostics)
        sendDiagnosticUnfiltered(*it);
    for (auto it = read->suppressionRecordsBegin(); it != read->suppressionRecordsEnd(); ++it, ++records)
        sendSuppressionRecord((*it)->kind(), (*it)->location(), (*it)->tag(), (*it)->messages(),
                              (*it)->coveredLocation(), (*it)->coveredEndLocation());
    closeOutput();

    U_RefPtr<M_InputTarn> again = readErrorFileAt(workDirectory() + "/in.c", output);
    if (!again.isSet()) std::abort();
    if (static_cast<std::size_t>(again->diagnosticsEnd() - again->diagnosticsBegin()) != diagnostics) std::abort();
    if (static_cast<std::size_t>(again->suppressionRecordsEnd() - again->suppressionRecordsBegin()) != records)
        std::abort();
    return 0;
}
