#pragma once
// The diagnostics file reader: reads one diagnostics file whole, in the old
// untagged or the tagged format, into its diagnostics and suppression
// records. Reading is all or nothing: any failure gives the caller an empty
// handle, which it treats as a file without diagnostics; but for a shortage
// of descriptors or memory, which is no property of the file and raises
// U_ResourceShortage.

#include "config/files/U_Filename.h"
#include "core/U_Ref.h"
#include "diagnostics/ErrorFileFormat.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_SuppressionRecord.h"
#include "diagnostics/R_Reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class M_InputTarn : public U_Ref {
public:
    using DiagnosticList = std::vector<U_RefPtr<M_Diagnostic>>;
    using SuppressionRecordList = std::vector<U_RefPtr<M_SuppressionRecord>>;

    M_InputTarn();
    // Closes the file, then lets go of the records and the diagnostics.
    ~M_InputTarn() override;

    M_InputTarn(const M_InputTarn&) = delete;
    M_InputTarn& operator=(const M_InputTarn&) = delete;

    // Opens the file (path in the internal encoding), reads the header and
    // every record. Raises M_BadFileOpenException when it cannot be opened,
    // M_BadErrorFileVersion for an unknown version id (after printing
    // "Unknown error file format: id=<hex>" to standard error), the reading
    // errors for a file cut short or malformed (printing their two report
    // lines when they arise among the records), M_BadInfoTypeException and
    // M_HasListParameterException, and U_ResourceShortage when opening or
    // reading meets a shortage of descriptors or memory (nothing more is
    // printed then). A file of fewer than 4 bytes has no records.
    void open(const std::string& path);
    // Reads one record (and, in the old format, the records that follow a
    // run of file-name records).
    void getNextMessage();

    DiagnosticList::const_iterator diagnosticsBegin() const { return m_diagnostics.begin(); }
    DiagnosticList::const_iterator diagnosticsEnd() const { return m_diagnostics.end(); }
    // Hands the diagnostics over, in file order, and keeps none: a caller
    // that lets go of each one once it is done with it gets the file's
    // memory back as it goes, instead of all of it at the end.
    DiagnosticList takeDiagnostics();
    SuppressionRecordList::const_iterator suppressionRecordsBegin() const { return m_suppressionRecords.begin(); }
    SuppressionRecordList::const_iterator suppressionRecordsEnd() const { return m_suppressionRecords.end(); }

    // Makes the file of `path` both the current and the main file.
    void setSourceFile(const std::string& path);
    // errorFileFormatUnknown (5) before the header is read, else the format.
    std::uint32_t format() const { return m_format; }
    // The header's first word; 0 before it is read.
    std::uint32_t version() const { return m_versionId; }

    // Record readers of the tagged format's block start and of the old format.
    void skipBlock();
    U_RefPtr<M_Diagnostic> startOldDiagnostic();
    void readOldText(M_Diagnostic& diagnostic);
    U_RefPtr<M_Diagnostic> readOldDiagnostic();
    void readOldFileName();
    U_RefPtr<M_Diagnostic> readOldFlaggedDiagnostic();
    U_RefPtr<M_Diagnostic> readOldDiagnosticWithParams();
    void readOldParameters(M_Diagnostic& diagnostic);

private:
    U_LocationHandle oldLocation(std::uint32_t line, std::uint32_t includeLine, std::uint32_t storedColumn) const;

    std::unique_ptr<R_Reader> m_reader;
    U_Filename m_currentFile;
    U_Filename m_mainFile;
    std::uint32_t m_secondHeaderWord = 0;
    std::uint32_t m_format = errorFileFormatUnknown;
    DiagnosticList m_diagnostics;
    SuppressionRecordList m_suppressionRecords;
    std::uint32_t m_versionId = 0;
};

// Deepest nesting of message-list parameters that the reader accepts; real
// files stay far below it.
constexpr int maxMessageListNesting = 64;

// A diagnostic body of the tagged format (no tag, no check value).
U_RefPtr<M_Diagnostic> readDiagnosticRecord(R_Reader& reader);
// A diagnostic body followed by a check value, which is dropped.
U_RefPtr<M_Diagnostic> readCheckedDiagnosticRecord(R_Reader& reader);
// A suppression-record body of the tagged format.
U_RefPtr<M_SuppressionRecord> readSuppressionRecord(R_Reader& reader);
// The text without one trailing NUL byte.
std::string stripTrailingNul(const std::string& text);

// The driver's entry: the diagnostics file of `sourcePath` in the output
// directory (errorFileNameFor), read whole; an empty handle on any failure
// but a shortage of descriptors or memory, which raises U_ResourceShortage
// naming the file (a std::bad_alloc while reading it becomes one).
U_RefPtr<M_InputTarn> readErrorFile(const std::string& sourcePath, const std::string& outputDirectory);
// Reads the file at `path` for the source file `sourcePath` (the main file
// of the old format); an empty handle on any failure, which prints nothing
// beyond what reading printed. Raises as readErrorFile.
U_RefPtr<M_InputTarn> readErrorFileAt(const std::string& sourcePath, const std::string& path);
// readErrorFileAt with the path as both arguments.
U_RefPtr<M_InputTarn> readErrorFilePath(const std::string& path);
// readErrorFile with the product's output directory.
U_RefPtr<M_InputTarn> readErrorFileInOutputPath(const std::string& sourcePath);
