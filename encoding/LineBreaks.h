#pragma once

#include <memory>

#include "encoding/EncodingKind.h"

// The byte positions of text (in encoding kind) before which a line may
// be broken, in increasing order and always ended by the text's length;
// count receives their number. Double-byte characters allow a break
// before them unless the Japanese line-breaking rules forbid it (closing
// punctuation, small kana and the like may not begin a line, opening
// brackets and currency signs may not end one); single-byte text allows
// a break before a word that follows a blank. The array has room for
// length + 1 entries; a null text gives null (count 0). An unknown JIS
// escape is reported on standard error as "Invalid esc sequence".
std::unique_ptr<int[]> lineBreakPositions(const char* text, EncodingKind kind, int& count);
