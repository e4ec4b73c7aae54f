#pragma once

#include <cstdint>
#include <string>

// The byte encodings that text can be read and written in. The values are
// stored and compared as plain integers, so they must not change.
enum EncodingKind : std::int32_t {
    eceInvalid = 0,  // no valid encoding
    eceNone = 1,     // no conversion: bytes are taken as they are
    eceEUC = 2,      // EUC-JP, the internal encoding of all text
    eceSJIS = 3,     // Shift_JIS
    eceOldJIS = 4,   // 7-bit JIS, old escape sequences
    eceNewJIS = 5,   // 7-bit JIS, new escape sequences
    eceNECJIS = 6,   // 7-bit JIS, NEC escape sequences
    eceUTF = 7       // UTF-8 (converted through Qt's codecs, never here)
};

// The enumerator's name ("eceEUC", ...) for values 0 to 7, otherwise
// "Unknown Endcoding Kind". Never fails.
std::string encodingName(EncodingKind kind);

// The kind named by a short option value: null or "ASC" -> eceNone, "EUC",
// "NEWJ", "OLDJ", "NECJ", "SJ", "UTF"; "LOC" -> eceUTF after a warning line
// on standard output. Case matters; any other text gives eceInvalid.
EncodingKind encodingFromName(const char* name);

// True for the three 7-bit JIS kinds.
inline bool isJisKind(EncodingKind kind)
{
    return kind == eceOldJIS || kind == eceNewJIS || kind == eceNECJIS;
}
