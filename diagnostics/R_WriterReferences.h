#pragma once
// The reference writers of the tagged diagnostics-file format: each thing is
// defined in full the first time a block writes it and referred to by its
// index afterwards (identifiers by interned text, file names by full path,
// locations by object identity).

#include "diagnostics/R_Writer.h"
#include "diagnostics/U_LocationData.h"
#include "diagnostics/U_MacroHistory.h"

// An identifier reference: its index, and its characters when it is new.
void writeIdentifierRef(R_Writer& writer, U_Identifier identifier);
// A file-name reference: its index, and when it is new the full path and the
// path as named.
void writeFilenameRef(R_Writer& writer, const U_Filename& file);
// A location reference: its index, and when it is new the file, line,
// column, context bits and context parts. The location gets its index before
// its parts are written. `alias` chooses the alias form of instantiated-from
// display names. An empty location cannot be written: the writer gives up
// the block (R_Writer::abandon) and raises R_WritingException.
void writeLocation(R_Writer& writer, const U_LocationHandle& location, bool alias);
// A macro history, written whole: location, identifier, then 1 and the next
// step while there is one, then 0.
void writeMacroHistory(R_Writer& writer, const U_RefPtr<U_MacroHistory>& history, bool alias);
