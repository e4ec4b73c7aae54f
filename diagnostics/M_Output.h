#pragma once
// The diagnostics file writer ("M_Output"): one process-wide current output
// at a time. An open operation makes a new output current and opens its
// file, the send operations write diagnostics and suppression records into
// it in the tagged format, and closeOutput closes the file and ends the
// output. Each opened file receives one block: a block start and the records
// sent, numbered afresh.
//
// Failures: a file that cannot be opened raises M_BadFileOpenException (and
// leaves no output current); a write that fails, or a record that cannot be
// finished, raises R_WritingException and cuts the file back to its size at
// opening, so that the block is either whole or absent; a failure to close
// the file is raised by closeOutput the same way.

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_SuppressionRecord.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The interface of an output.
class M_OutputBase {
public:
    virtual ~M_OutputBase() = default;
    // Closes the output's file; raises R_WritingException when that fails.
    virtual void close() = 0;
    // Writes the diagnostic unless the output's filters drop it.
    virtual void sendDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide) = 0;
    // Writes the diagnostic as it is.
    virtual void writeDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide) = 0;
    virtual void writeSuppressionRecord(const U_RefPtr<M_SuppressionRecord>& record) = 0;
};

// The output of the tagged format, on the process-wide current writer.
class M_OutputTarn2 : public M_OutputBase {
public:
    void close() override;
    // Drops a diagnostic in a quiet file, and, with option `nogen` on, one
    // that the message filter rejects.
    void sendDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide) override;
    // Tag 8 and the body with its check value.
    void writeDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic, bool hide) override;
    // Tag 4 and the body.
    void writeSuppressionRecord(const U_RefPtr<M_SuppressionRecord>& record) override;

    // Opens the file (path in the internal encoding) for appending and writes
    // a block start. A missing or empty file first gets the header. Raises
    // M_BadFileOpenException when the file cannot be opened, and
    // M_BadVersionForAppendException when the file is in the old format (or
    // too short to hold a version id), which cannot take a block.
    void openForAppend(const std::string& path);
    // Creates the file anew: header, then a block start.
    void open(const std::string& path);
    // open / openForAppend of the source's diagnostics file in the product's
    // output directory, or in `directory`.
    void openFor(const std::string& sourcePath);
    void openForAppendFor(const std::string& sourcePath);
    void openForAppendIn(const std::string& sourcePath, const std::string& directory);
};

// Ends a current output, then opens `path` for appending as the new one.
void openErrorFileForAppend(const std::string& path);
// Ends a current output, then creates `path` as the new one.
void openErrorFile(const std::string& path);
// The same for the diagnostics file of a source in the output directory.
void openErrorFileFor(const std::string& sourcePath);
void openErrorFileForAppendFor(const std::string& sourcePath);
// Closes the current output's file and ends the output; nothing when there is
// none. Raises R_WritingException when the block could not be written whole
// (the output is ended all the same).
void closeOutput();

// Writes a suppression record to the current output; nothing without one.
void sendSuppressionRecord(std::uint32_t kind, const U_LocationHandle& location, const std::string& tag,
                           const std::vector<std::pair<std::string, std::string>>& messages,
                           const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation);
void sendSuppressionRecordKind1(const U_LocationHandle& location, const std::string& tag,
                                const std::vector<std::pair<std::string, std::string>>& messages,
                                const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation);
void sendSuppressionRecordKind1(const U_LocationHandle& location, const std::string& tag,
                                const std::vector<std::pair<std::string, std::string>>& messages,
                                const U_LocationHandle& coveredLocation);
void sendSuppressionRecordKind0(const U_LocationHandle& location, const std::string& tag,
                                const U_LocationHandle& coveredLocation, const U_LocationHandle& coveredEndLocation);
void sendSuppressionRecordKind0(const U_LocationHandle& location, const std::string& tag,
                                const U_LocationHandle& coveredLocation);

// Decides whether to hide the diagnostic (its pragma flag, the pragma table,
// and with option `hidemacrowarnings` a macro history) and sends it to the
// current output. Without an output: "M_Output:81: Cannot send information
// before open()." on standard error and the integer 17 raised.
void sendDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic);
// Writes the diagnostic with the hide flag clear, unfiltered; without an
// output as above with 99.
void sendDiagnosticUnfiltered(const U_RefPtr<M_Diagnostic>& diagnostic);

std::uint32_t diagnosticsSentCount();
std::uint32_t unfilteredSentCount();
