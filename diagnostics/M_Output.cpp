/*
 * Keeps one process-wide OutputState that holds the current output object and its writer; the
 * output methods reach the writer through state(), not through members of their own. An open goes
 * through newOutput, which ends any previous output first. It then goes through startOutput, which
 * resets the sent counters, opens the writer and writes the lead and the block start. Each record
 * goes through writeRecord, so a throw part-way through a record abandons the writer. close and
 * closeOutput move their object out of the state before closing, so it is gone even when closing
 * raises.
 */
#include "diagnostics/M_Output.h"

#include "config/commandline/CurrentCommandLine.h"
#include "config/product/EncodingConversions.h"
#include "config/product/ProductEnvironment.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/ErrorFileName.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/M_MessageFilter.h"
#include "diagnostics/M_OutputRecords.h"
#include "diagnostics/M_QuietFiles.h"
#include "diagnostics/PragmaRegionTable.h"
#include "diagnostics/R_Writer.h"

#include <iostream>
#include <memory>

namespace {

// The output object and the writer are held apart because M_OutputTarn2 has no fields: all its
// methods use this writer. The counters count calls to the two send functions that returned
// normally, including diagnostics the output then dropped.
struct OutputState {
    std::unique_ptr<M_OutputBase> output;
    std::unique_ptr<R_Writer> writer;
    std::uint32_t diagnosticsSent = 0;
    std::uint32_t unfilteredSent = 0;
};

OutputState& state()
{
    static OutputState instance;
    return instance;
}

void resetSentCounters()
{
    state().diagnosticsSent = 0;
    state().unfilteredSent = 0;
}

// The current writer; R_WritingException when the output has none.
R_Writer& currentWriter()
{
    R_Writer* writer = state().writer.get();
    // A missing writer and one that reports itself not open are both refused, so nothing is
    // written after close or after a failed open.
    if (!writer || !writer->isOpen()) throw R_WritingException();
    return *writer;
}

// Writes one record; a record that cannot be finished gives up the block.
template <class Write>
void writeRecord(Write write)
{
    R_Writer& writer = currentWriter();
    try {
        write(writer);
    } catch (...) {
        // The writer is abandoned before the error leaves, so a half-written record does not stay
        // in the block.
        writer.abandon();
        throw;
    }
}

// Ends the current output without raising (for open failures).
void dropOutput()
{
    OutputState& s = state();
    // The output is reset too, so a failed open leaves no output current, even though newOutput
    // had already installed one.
    if (s.writer) s.writer->abandon();
    s.writer.reset();
    s.output.reset();
}

// Makes a writer for `path` (converted to the product encoding) the current
// output and opens it, for appending or anew; then `writeLead` and the block
// start. An open failure raises M_BadFileOpenException; on any failure the
// output is ended and the error propagates.
template <class Lead>
void startOutput(const std::string& path, bool append, Lead writeLead)
{
    // The counters restart for each opened file.
    resetSentCounters();
    std::string converted = toProductEncoding(path);
    OutputState& s = state();
    // The writer is installed before it is opened so that dropOutput can find and abandon it on
    // any failure below.
    s.writer.reset(new R_Writer(converted));
    R_Writer& writer = *s.writer;
    if (!(append ? writer.openForAppend() : writer.openForWrite())) {
        dropOutput();
        throw M_BadFileOpenException(converted);
    }
    // The lead and the block start share one catch, so a throw from the lead (such as
    // M_BadVersionForAppendException) also ends the output.
    try {
        writeLead(writer);
        writeBlockStart(writer);
    } catch (...) {
        dropOutput();
        throw;
    }
}

bool hideMacroWarningsOnce()
{
    // The option is read once per process; later changes are not seen.
    static const bool value = outputOptionHideMacroWarnings();
    return value;
}

bool nogenOnce()
{
    static const bool value = outputOptionNogen();
    return value;
}

[[noreturn]] void noOutput(int line)
{
    std::cerr << "M_Output:" << line << ": Cannot send information before open()." << std::endl;
    throw 17;
}

} // namespace

void M_OutputTarn2::close()
{
    // The state keeps no writer even when closing fails, because the error is raised only after
    // the writer is gone. With no writer at all, closing counts as a success.
    std::unique_ptr<R_Writer> writer(std::move(state().writer));
    bool closed = writer ? writer->close() : true;
    writer.reset();
    if (!closed) throw R_WritingException();
}

void M_OutputTarn2::sendDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide)
{
    if (isQuietFile(diagnostic->location)) return;
    // The quiet-file check comes first. The message filter is asked only while `nogen` is on.
    if (nogenOnce() && !isDiagnosticSelected(diagnostic)) return;
    writeDiagnostic(diagnostic, hide);
}

void M_OutputTarn2::writeDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide)
{
    writeRecord([&](R_Writer& writer) {
        writer.writeByte(recordTagCheckedDiagnostic);
        writeCheckedDiagnosticBody(writer, diagnostic, hide);
    });
}

void M_OutputTarn2::writeSuppressionRecord(const U_RefPtr<M_SuppressionRecord>& record)
{
    writeRecord([&](R_Writer& writer) {
        writer.writeByte(recordTagSuppressionRecord);
        writeSuppressionRecordBody(writer, record);
    });
}

void M_OutputTarn2::openForAppend(const std::string& path)
{
    startOutput(path, true, [](R_Writer& writer) {
        std::uint64_t size = 0;
        // When the size at opening is unknown, nothing is written here and the block start follows
        // directly.
        if (!writer.sizeAtOpen(size)) return;
        if (size == 0) {
            // A file created (or found empty) here needs its header to be
            // readable.
            writeErrorFileHeader(writer);
            return;
        }
        std::string lead = writer.leadingBytes(4);
        std::uint32_t versionId = 0;
        // The bytes in file order build the id least significant first: the bytes 01 02 00 00 give
        // 0x0201.
        for (std::size_t i = 0; i < lead.size(); ++i)
            versionId |= static_cast<std::uint32_t>(static_cast<unsigned char>(lead[i])) << (8 * i);
        // A block appended to an old-format file (or to one too short to
        // hold a version id) would make it unreadable.
        if (lead.size() < 4 || errorFileFormatOf(versionId) == errorFileFormatOld)
            throw M_BadVersionForAppendException(versionId);
    });
}

void M_OutputTarn2::open(const std::string& path)
{
    startOutput(path, false, [](R_Writer& writer) { writeErrorFileHeader(writer); });
}

void M_OutputTarn2::openFor(const std::string& sourcePath)
{
    open(errorFileNameFor(outputPath(), sourcePath));
}

void M_OutputTarn2::openForAppendFor(const std::string& sourcePath)
{
    openForAppend(errorFileNameFor(outputPath(), sourcePath));
}

void M_OutputTarn2::openForAppendIn(const std::string& sourcePath, const std::string& directory)
{
    openForAppend(errorFileNameFor(directory, sourcePath));
}

namespace {

M_OutputTarn2& newOutput()
{
    // When closing the old output raises, the error leaves here: the old output is already ended
    // and no new one is made.
    closeOutput();
    M_OutputTarn2* output = new M_OutputTarn2();
    state().output.reset(output);
    return *output;
}

} // namespace

void openErrorFileForAppend(const std::string& path)
{
    newOutput().openForAppend(path);
}

void openErrorFile(const std::string& path)
{
    newOutput().open(path);
}

void openErrorFileFor(const std::string& sourcePath)
{
    newOutput().openFor(sourcePath);
}

void openErrorFileForAppendFor(const std::string& sourcePath)
{
    newOutput().openForAppendFor(sourcePath);
}

void closeOutput()
{
    // The output leaves the state before close runs, so it is ended even when close raises.
    std::unique_ptr<M_OutputBase> output(std::move(state().output));
    if (output) output->close();
}

void sendSuppressionRecord(std::uint32_t kind, const U_LocationHandle& location, const std::string& tag,
                           const std::vector<std::pair<std::string, std::string>>& messages,
                           const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation)
{
    M_OutputBase* output = state().output.get();
    // Without an output, a suppression record is dropped silently. sendDiagnostic raises in the
    // same case.
    if (!output) return;
    U_RefPtr<M_SuppressionRecord> record(
        new M_SuppressionRecord(kind, location, tag, messages, coveredLocation, coveredEndLocation));
    output->writeSuppressionRecord(record);
}

void sendSuppressionRecordKind1(const U_LocationHandle& location, const std::string& tag,
                                const std::vector<std::pair<std::string, std::string>>& messages,
                                const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation)
{
    sendSuppressionRecord(1, location, tag, messages, coveredLocation, coveredEndLocation);
}

void sendSuppressionRecordKind1(const U_LocationHandle& location, const std::string& tag,
                                const std::vector<std::pair<std::string, std::string>>& messages,
                                const U_LocationHandle& coveredLocation)
{
    sendSuppressionRecord(1, location, tag, messages, coveredLocation, U_LocationHandle());
}

void sendSuppressionRecordKind0(const U_LocationHandle& location, const std::string& tag,
                                const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation)
{
    sendSuppressionRecord(0, location, tag, {}, coveredLocation, coveredEndLocation);
}

void sendSuppressionRecordKind0(const U_LocationHandle& location, const std::string& tag,
                                const U_LocationHandle& coveredLocation)
{
    sendSuppressionRecord(0, location, tag, {}, coveredLocation, U_LocationHandle());
}

void sendDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    M_OutputBase* output = state().output.get();
    if (!output) noOutput(81);
    bool hide = diagnostic->hiddenByPragma
                || PragmaRegionTable::instance()->isHidden(diagnostic->message, diagnostic->location);
    if (!hide && hideMacroWarningsOnce())
        hide = diagnostic->location.isSet() && locationHasMacroHist(diagnostic->location);
    output->sendDiagnostic(diagnostic, hide);
    // The counter grows only after the send returns normally, whether or not the output's filters
    // dropped the diagnostic.
    ++state().diagnosticsSent;
}

void sendDiagnosticUnfiltered(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    M_OutputBase* output = state().output.get();
    if (!output) noOutput(99);
    // This path skips the quiet-file check, the `nogen` filter and the hide decision.
    output->writeDiagnostic(diagnostic, false);
    ++state().unfilteredSent;
}

std::uint32_t diagnosticsSentCount()
{
    return state().diagnosticsSent;
}

std::uint32_t unfilteredSentCount()
{
    return state().unfilteredSent;
}
