#pragma once
// The reference readers of the tagged diagnostics-file format: identifier,
// file-name and location references and macro histories. A reference is a
// u32 index, followed by a definition only when the index is new in the
// current block.
//
// The file is untrusted. Besides cut-short reads, these raise
// R_ReadingReadException for: an index of 2^31 or more; a reference to a
// location whose slot is empty (its definition is still being read, or the
// slot was skipped); a new location index so far beyond the table that the
// gap is not paid for by the bytes still to come, or that the block's gaps
// add up to more than 2^20 slots; and context nested deeper than
// maxLocationContextDepth (which keeps the recursion of reading, writing and
// comparing locations within the stack).

#include "diagnostics/R_Reader.h"
#include "diagnostics/U_LocationData.h"
#include "diagnostics/U_MacroHistory.h"

#include <cstdint>

// The deepest context (included-from, macro-history, instantiated-from and
// called-from locations, counted along the longest path) that the reader
// accepts; real files stay far below it.
constexpr std::uint32_t maxLocationContextDepth = 2048;

// An identifier reference; a new one is interned up to its first NUL.
U_Identifier readIdentifier(R_Reader& reader);
// A file-name reference; a new one is two texts: full path, path as named.
U_Filename readFilename(R_Reader& reader);
// A location reference; a new one is defined with its context parts in the
// order included-from, macro history, HL, instantiated-from, called-from.
U_LocationHandle readLocation(R_Reader& reader);
// A macro history: nodes of location, identifier and a flag that says
// whether the parent follows. Read in a loop, whatever its length.
U_RefPtr<U_MacroHistory> readMacroHistory(R_Reader& reader);
