#pragma once
// Constants of the diagnostics file ("err" file): version ids, formats,
// record tags and old record types. The byte layout itself is implemented by
// the reader (M_InputTarn, R_Reader) and the writer (M_Output, R_Writer).

#include <cstdint>

// The version id written into files that the system creates.
constexpr std::uint32_t currentErrorFileVersion = 0x9300;

// The format of a file, told by its version id.
enum ErrorFileFormat : std::uint32_t {
    errorFileFormatOld = 2,      // untagged: 0x7700, 0x7800, 0x7900
    errorFileFormatTagged = 3,   // 0x8100, 0x8200, 0x9100, 0x9200, 0x9300
    errorFileFormatUnknown = 5,  // before the header is read, or an unknown id
};

// The format of a version id; errorFileFormatUnknown for an id the system
// does not accept.
inline ErrorFileFormat errorFileFormatOf(std::uint32_t versionId)
{
    switch (versionId) {
    case 0x7700:
    case 0x7800:
    case 0x7900:
        return errorFileFormatOld;
    case 0x8100:
    case 0x8200:
    case 0x9100:
    case 0x9200:
    case 0x9300:
        return errorFileFormatTagged;
    default:
        return errorFileFormatUnknown;
    }
}

// The u8 tag that opens each record of the tagged format.
enum ErrorFileRecordTag : std::uint8_t {
    recordTagBlockStart = 1,
    recordTagDiagnostic = 2,
    recordTagSuppressionRecord = 4,
    recordTagCheckedDiagnostic = 8,
};

// The u32 type that opens each record of the old format.
enum OldErrorRecordType : std::uint32_t {
    oldRecordDiagnostic = 0,
    oldRecordFileName = 1,
    oldRecordFlaggedDiagnostic = 2,
    oldRecordDiagnosticWithParams = 3,
};

// Context bits of a location definition (not the order in which the parts
// follow: included-from, macro history, HL, instantiated-from, called-from).
enum LocationContextBit : std::uint8_t {
    contextIncludedFrom = 1,
    contextInstantiatedFrom = 2,
    contextMacroHistory = 4,
    contextHLLocation = 8,
    contextCalledFrom = 16,
};

// Parameter tags of a diagnostic body.
enum ParameterTag : std::uint8_t {
    parameterTagText = 1,
    parameterTagTextList = 2,
    parameterTagMessageList = 4,
};
