#include "diagnostics/M_InputTarn.h"

#include "config/commandline/CurrentCommandLine.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "config/product/ProductEnvironment.h"
#include "diagnostics/ErrorFileName.h"
#include "diagnostics/ErrorFileExceptions.h"
#include "diagnostics/R_ReaderReferences.h"
#include "diagnostics/ReadArena.h"
#include "core/U_ResourceShortage.h"
#include "platform/ResourceShortage.h"

#include <cerrno>
#include <iostream>
#include <new>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

// The smallest diagnostic body: location index, message number, flags,
// fourth flag and parameter count.
constexpr std::uint64_t kMinDiagnosticBodyBytes = 20;
constexpr std::uint32_t kNoIncludeLine = 0xFFFFFFFFu;
// A length or count that is negative or runs past the end of the file.
[[noreturn]] void rejectCutShort()
{
    throw R_ReadingReadException(0);
}

std::int32_t readCount(R_Reader& reader, std::uint64_t minItemBytes)
{
    std::int32_t count = static_cast<std::int32_t>(reader.readInt());
    if (count < 0) rejectCutShort();
    reader.requireRemaining(static_cast<std::uint64_t>(count), minItemBytes);
    return count;
}

U_RefPtr<M_Diagnostic> readDiagnosticBody(R_Reader& reader, int nesting)
{
    U_LocationHandle location = readLocation(reader);
    std::uint32_t message = reader.readInt();
    std::uint32_t flags = reader.readInt();
    std::uint32_t fourthFlag = reader.readInt();

    U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(static_cast<std::int32_t>(message), location));
    diagnostic->hiddenByPragma = (flags & 1) ? 1 : 0;
    diagnostic->hiddenByUser = (flags & 2) ? 1 : 0;
    diagnostic->fourthFlag = fourthFlag != 0 ? 1 : 0;

    std::int32_t count = readCount(reader, 1);
    // Most parameters add one entry; the bound keeps a count that only
    // unknown tags fill from reserving more than a few entries.
    diagnostic->params.reserve(static_cast<std::size_t>(count < 16 ? count : 16));
    for (std::int32_t i = 0; i < count; ++i) {
        switch (reader.readByte()) {
        case parameterTagText: {
            // Copied once, from the reader's buffer into the list.
            const std::string_view text = reader.readStringView(reader.scratch(0));
            diagnostic->params.appendText(text.data(), text.size());
            break;
        }
        case parameterTagTextList: {
            std::int32_t n = readCount(reader, 4);
            std::vector<std::string> items;
            // Bounded like the parameters above: a count that the bytes
            // left allow may still be far more than a list holds.
            items.reserve(static_cast<std::size_t>(n < 16 ? n : 16));
            for (std::int32_t k = 0; k < n; ++k) items.push_back(reader.readString());
            diagnostic->params.appendList(items);
            break;
        }
        case parameterTagMessageList: {
            std::int32_t n = readCount(reader, kMinDiagnosticBodyBytes);
            if (n > 0 && nesting + 1 > maxMessageListNesting) throw R_ReadingReadException(EBADMSG);
            std::vector<U_RefPtr<M_Diagnostic>> nested;
            for (std::int32_t k = 0; k < n; ++k) nested.push_back(readDiagnosticBody(reader, nesting + 1));
            diagnostic->addMsgListParam(std::move(nested));
            break;
        }
        default:
            // An unknown parameter has no payload; it still counts.
            break;
        }
    }
    return diagnostic;
}

} // namespace

std::string stripTrailingNul(const std::string& text)
{
    if (!text.empty() && text.back() == '\0') return text.substr(0, text.size() - 1);
    return text;
}

U_RefPtr<M_Diagnostic> readDiagnosticRecord(R_Reader& reader)
{
    return readDiagnosticBody(reader, 0);
}

U_RefPtr<M_Diagnostic> readCheckedDiagnosticRecord(R_Reader& reader)
{
    U_RefPtr<M_Diagnostic> diagnostic = readDiagnosticBody(reader, 0);
    reader.readInt();  // the check value checks nothing
    return diagnostic;
}

U_RefPtr<M_SuppressionRecord> readSuppressionRecord(R_Reader& reader)
{
    std::uint32_t kind = reader.readByte();
    U_LocationHandle location = readLocation(reader);
    std::string tag = reader.readString();
    std::uint32_t pairCount = reader.readInt();
    reader.requireRemaining(pairCount, 8);
    M_MessagePairs messages;
    for (std::uint32_t i = 0; i < pairCount; ++i) {
        std::string first = reader.readString();
        std::string second = reader.readString();
        messages.emplace_back(std::move(first), std::move(second));
    }
    reader.readByte();  // the constant 4
    U_LocationHandle covered = readLocation(reader);
    U_LocationHandle coveredEnd;
    if (reader.readByte() != 0) coveredEnd = readLocation(reader);
    return U_RefPtr<M_SuppressionRecord>(
        new M_SuppressionRecord(kind, location, tag, messages, covered, coveredEnd));
}

M_InputTarn::M_InputTarn() = default;

M_InputTarn::~M_InputTarn()
{
    m_reader.reset();
    m_suppressionRecords.clear();
    // First diagnostic first. What they hold lies in the reader's chunks
    // (ReadArena): letting go of it costs a count, not the allocator.
    m_diagnostics.clear();
}

M_InputTarn::DiagnosticList M_InputTarn::takeDiagnostics()
{
    DiagnosticList taken;
    taken.swap(m_diagnostics);
    return taken;
}

void M_InputTarn::setSourceFile(const std::string& path)
{
    U_Filename file = makeFileIdentity(normalizeFilename(path));
    m_currentFile = file;
    m_mainFile = file;
}

void M_InputTarn::open(const std::string& path)
{
    std::string converted = toProductEncoding(path);
    m_reader.reset(new R_Reader(converted));
    if (!m_reader->open()) {
        failOnResourceShortage(m_reader->openError(), "open", converted);
        throw M_BadFileOpenException(converted);
    }

    std::uint32_t versionId = 0;
    try {
        versionId = m_reader->readInt();
    } catch (const R_ReadingException& error) {
        failOnResourceShortage(error.errorNumber(), "read", converted);
        bool atEnd = false;
        try {
            atEnd = m_reader->atEnd();
        } catch (const R_ReadingException&) {
        }
        // A file of fewer than four bytes holds no records.
        if (atEnd) return;
        throw M_BadFileOpenException(converted);
    }

    m_versionId = versionId;
    m_format = errorFileFormatOf(versionId);
    if (m_format == errorFileFormatUnknown) {
        std::ostringstream hex;
        hex << std::hex << versionId;
        std::cerr << "Unknown error file format: id=" << hex.str() << std::endl;
        throw M_BadErrorFileVersion(versionId);
    }

    m_secondHeaderWord = m_reader->readInt();

    {
        // What the records bring is made in chunks of its own, in file order.
        ReadArena::Scope arena;
        try {
            while (!m_reader->atEnd()) getNextMessage();
        } catch (const R_ReadingException& error) {
            failOnResourceShortage(error.errorNumber(), "read", converted);
            std::cerr << "caught a R_ReadingException in getNextMessage()." << std::endl
                      << "  reason: " << error.what() << std::endl;
            throw;
        }
    }
    // The tables only resolve references while the file is read; let go of
    // the locations they hold, so that letting go of a diagnostic lets go of
    // its location.
    m_reader->clearCaches();
}

void M_InputTarn::getNextMessage()
{
    R_Reader& reader = *m_reader;
    if (m_format == errorFileFormatTagged) {
        switch (reader.readByte()) {
        case recordTagBlockStart:
            skipBlock();
            return;
        case recordTagDiagnostic:
            m_diagnostics.push_back(readDiagnosticRecord(reader));
            return;
        case recordTagCheckedDiagnostic:
            m_diagnostics.push_back(readCheckedDiagnosticRecord(reader));
            return;
        case recordTagSuppressionRecord:
            m_suppressionRecords.push_back(readSuppressionRecord(reader));
            return;
        default:
            throw M_BadInfoTypeException();
        }
    }

    // Old format. A file-name record is followed at once by the next record,
    // with no end test in between; runs of them are read in a loop.
    std::uint32_t type = reader.readInt();
    while (type == oldRecordFileName) {
        readOldFileName();
        type = reader.readInt();
    }
    switch (type) {
    case oldRecordDiagnostic:
        m_diagnostics.push_back(readOldDiagnostic());
        return;
    case oldRecordFlaggedDiagnostic:
        m_diagnostics.push_back(readOldFlaggedDiagnostic());
        return;
    case oldRecordDiagnosticWithParams:
        m_diagnostics.push_back(readOldDiagnosticWithParams());
        return;
    default:
        throw M_BadInfoTypeException();
    }
}

void M_InputTarn::skipBlock()
{
    m_reader->clearCaches();
    std::int32_t skipped = static_cast<std::int32_t>(m_reader->readInt());
    if (skipped > 0) m_reader->skip(static_cast<std::uint64_t>(skipped));
}

U_LocationHandle M_InputTarn::oldLocation(std::uint32_t line, std::uint32_t includeLine,
                                          std::uint32_t storedColumn) const
{
    std::uint32_t column = storedColumn + 1;
    if (includeLine == kNoIncludeLine) return createLocation(m_currentFile, line, column);
    return createLocationWithInclLoc(createLocation(m_mainFile, includeLine, 0), m_currentFile, line, column);
}

void M_InputTarn::readOldFileName()
{
    std::string text = stripTrailingNul(m_reader->readString());
    m_currentFile = makeFileIdentity(normalizeFilename(fromProductEncoding(text)));
}

namespace {
// Bits 0 and 1 of an old record's flags word.
void setOldFlags(M_Diagnostic& diagnostic, std::uint32_t flags)
{
    diagnostic.hiddenByPragma = (flags & 1) ? 1 : 0;
    diagnostic.hiddenByUser = (flags & 2) ? 1 : 0;
    diagnostic.hidden = (flags & 3) ? 1 : 0;
}
} // namespace

// The head that every old diagnostic record starts with: line, include
// line, column and message number.
U_RefPtr<M_Diagnostic> M_InputTarn::startOldDiagnostic()
{
    R_Reader& reader = *m_reader;
    std::uint32_t line = reader.readInt();
    std::uint32_t includeLine = reader.readInt();
    std::uint32_t storedColumn = reader.readInt();
    std::uint32_t message = reader.readInt();
    U_RefPtr<M_Diagnostic> diagnostic(new M_Diagnostic(static_cast<std::int32_t>(message)));
    diagnostic->location = oldLocation(line, includeLine, storedColumn);
    return diagnostic;
}

// An old record's one text, kept as a parameter when it is not empty.
void M_InputTarn::readOldText(M_Diagnostic& diagnostic)
{
    std::string text = stripTrailingNul(m_reader->readString());
    if (!text.empty()) diagnostic.addStringParam(text);
}

U_RefPtr<M_Diagnostic> M_InputTarn::readOldDiagnostic()
{
    U_RefPtr<M_Diagnostic> diagnostic = startOldDiagnostic();
    readOldText(*diagnostic);
    return diagnostic;
}

U_RefPtr<M_Diagnostic> M_InputTarn::readOldFlaggedDiagnostic()
{
    U_RefPtr<M_Diagnostic> diagnostic = startOldDiagnostic();
    setOldFlags(*diagnostic, m_reader->readInt());
    readOldText(*diagnostic);
    return diagnostic;
}

U_RefPtr<M_Diagnostic> M_InputTarn::readOldDiagnosticWithParams()
{
    U_RefPtr<M_Diagnostic> diagnostic = startOldDiagnostic();
    std::uint32_t flags = m_reader->readInt();
    std::uint32_t fourthFlag = m_reader->readInt();
    readOldParameters(*diagnostic);
    setOldFlags(*diagnostic, flags);
    diagnostic->fourthFlag = (fourthFlag & 1) ? 1 : 0;
    return diagnostic;
}

void M_InputTarn::readOldParameters(M_Diagnostic& diagnostic)
{
    R_Reader& reader = *m_reader;
    std::int32_t count = readCount(reader, 4);
    for (std::int32_t i = 0; i < count; ++i) diagnostic.addStringParam(stripTrailingNul(reader.readString()));
    if (reader.readInt() != 0) throw M_HasListParameterException();
}

U_RefPtr<M_InputTarn> readErrorFileAt(const std::string& sourcePath, const std::string& path)
{
    try {
        U_RefPtr<M_InputTarn> input(new M_InputTarn());
        input->setSourceFile(sourcePath);
        input->open(path);
        return input;
    } catch (const U_ResourceShortage&) {
        // The process, not the file, is short of something: the caller
        // must not take the file as one without diagnostics.
        throw;
    } catch (const std::bad_alloc&) {
        failOnResourceShortage(ENOMEM, "read", toProductEncoding(path));
        throw;
    } catch (...) {
        // Whatever else went wrong, the file yields nothing; what it read is
        // let go.
        return U_RefPtr<M_InputTarn>();
    }
}

U_RefPtr<M_InputTarn> readErrorFile(const std::string& sourcePath, const std::string& outputDirectory)
{
    std::string path;
    try {
        path = errorFileNameFor(outputDirectory, sourcePath);
    } catch (...) {
        return U_RefPtr<M_InputTarn>();
    }
    return readErrorFileAt(sourcePath, path);
}

U_RefPtr<M_InputTarn> readErrorFilePath(const std::string& path)
{
    return readErrorFileAt(path, path);
}

U_RefPtr<M_InputTarn> readErrorFileInOutputPath(const std::string& sourcePath)
{
    std::string directory;
    try {
        directory = outputPath();
    } catch (...) {
        return U_RefPtr<M_InputTarn>();
    }
    return readErrorFile(sourcePath, directory);
}
