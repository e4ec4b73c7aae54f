#pragma once
// The Qt text codecs behind the encodings that Qt converts (EUC-JP,
// Shift_JIS, UTF-8), and the check that Qt provides them.

#include "encoding/EncodingKind.h"

class QTextCodec;

// The codec of an encoding: EUC-JP for eceEUC, Shift_JIS for eceSJIS, UTF-8
// for eceUTF; null for every other kind (eceNone, the JIS kinds, invalid
// values) and for a codec Qt did not know when the table was made.
QTextCodec* codecOfKind(EncodingKind kind);

// Whether Qt provides the codecs "EUC-JP", "Shift_JIS" and "UTF-8" (built
// into Qt 5: there are no codec plug-ins to look for). Sets UNICODEMAP_JP to
// "open-ms" for the Japanese codecs. The answer is kept for the process,
// or computed again on every call while NO_LANG_CACHE is set.
bool loadCodecPlugins(bool skipQtPluginsPath = false);
