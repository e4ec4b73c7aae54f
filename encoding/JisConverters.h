#pragma once

#include "encoding/Destination.h"
#include "encoding/EncodingKind.h"
#include "encoding/JisArithmetic.h"
#include "encoding/Source.h"

// The converters between EUC-JP, Shift_JIS and the 7-bit JIS kinds. Each
// reads source up to its end marker and writes destination. None reports
// an error: bytes that form no known character pass through unchanged,
// except that a Shift_JIS character with lead byte 0xF0-0xFC becomes '?' on
// the way to EUC or JIS, and a plane-2 character without a Shift_JIS form
// (see jisRowHasSjisForm) becomes '?' on the way to Shift_JIS.
// Input that ends inside a character ends the conversion; every character
// completed before it is written, a lone lead byte is passed through.

void convertSjisToEuc(Source& source, Destination& destination);
void convertEucToSjis(Source& source, Destination& destination);
void convertJisToEuc(Source& source, Destination& destination);
void convertJisToSjis(Source& source, Destination& destination);

// target is the JIS kind to write (4 to 6); it selects the escape
// sequences. Other kinds write nothing.
void convertEucToJis(Source& source, Destination& destination, EncodingKind target);
void convertSjisToJis(Source& source, Destination& destination, EncodingKind target);
void convertJisToJis(Source& source, Destination& destination, EncodingKind target);

// Writes ESC and the table's sequence for mode.
void writeJisEscape(Destination& destination, const JisEscapeTable& table, int mode);
