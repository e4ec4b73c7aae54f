#pragma once

#include "encoding/Destinations.h"
#include "encoding/EncodingKind.h"
#include "encoding/Sources.h"

// Converts everything that source yields, up to its end marker, from the
// encoding from into the encoding to, writing it to destination. Pairs
// among eceNone, eceEUC, eceSJIS and the JIS kinds choose a converter (or
// a plain copy); any other pair (eceInvalid, eceUTF, out of range) writes
// "Translation for invalid encodings: <from> to <to>, performing binary
// copy." to standard output and copies. Never throws by itself.
void translateEncoding(Source& source, Destination& destination, EncodingKind from,
                       EncodingKind to);

// Copies every byte of source to destination unchanged.
void copyCharacters(Source& source, Destination& destination);
