#pragma once
// The installation language of a product and the product encoding derived
// from it: the encoding of argument words, product files, environment values
// and of the file names the platform takes and gives.

#include "config/product/C_Product.h"
#include "encoding/EncodingKind.h"

#include <string>


// The three codec names that map to encodings.
extern const std::string codecNameEucJp;   // "EUC-JP"
extern const std::string codecNameShiftJis; // "Shift_JIS"
extern const std::string codecNameUtf8;    // "UTF-8"

// Key "ODL_LANG" of section "Japanese" of "<PRODUCT>.ini" in the product's
// bin directory (then of that name alone), else LANG, else "default".
// Computed once per process, or on every call when NO_LANG_CACHE is set.
// Raises the missing-bin-directory configuration error of productBinDir, and
// U_ResourceShortage when a ".ini" file cannot be opened for a shortage of
// descriptors or memory.
std::string installationLanguage(const C_Product& product);

// The codec name of a language or locale name: from the locale table, else
// "UTF-8" for "ja_JP.utf8"/"ja_JP.UTF-8" in any case, "EUC-JP" for any name
// with the suffix ".EUC" in any case, else the name itself.
std::string codecNameOfLocale(const std::string& name);

// The encoding of the codec named by codecNameOfLocale(name); eceNone when
// it is none of the three.
EncodingKind localeEncoding(const std::string& name);

// localeEncoding(installationLanguage(product)). The form without a product
// reads the current product; eceNone while none is current.
EncodingKind productEncoding(const C_Product& product);
EncodingKind productEncoding();

// The encoding translated files are converted into: eceUTF when the product
// encoding is eceNone, else eceEUC.
EncodingKind productTranslationEncoding(const C_Product& product);
EncodingKind productTranslationEncoding();

// encodingFromName of the text of option `encoding` (null: no text, which
// gives eceNone); eceNone becomes eceUTF when `productEncoding` is eceUTF.
EncodingKind optionEncoding(const char* optionText, EncodingKind productEncoding);

// The Qt locale name of LANG when set, else of the system locale. Cached
// like installationLanguage (with its own cache).
std::string localeName();

// Forgets the cached language and locale name (for tests).
void resetInstallationLanguageCache();
