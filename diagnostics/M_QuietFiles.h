#pragma once
// The quiet-file test: a diagnostic located in a file that a value of the
// file-name-list option `quiet` covers is not written. Files named on the
// command line are never quiet.

#include "config/files/U_Filename.h"
#include "core/U_Ref.h"
#include "diagnostics/U_LocationData.h"

class C_CmdArgs;

// Whether some value of option `quiet` of the command line's options has a
// full path that begins the file's full path, ASCII letters compared
// ignoring case. No separator boundary is required: a directory value
// covers every file below it and every file whose name merely begins with
// it. No memo. A command line without options matches nothing.
bool matchesFileList(C_CmdArgs* cmdArgs, const U_Filename& file);

// The memoised quiet test: a file with an empty full path is never quiet;
// a file named on the command line (the implicit header excepted) is not
// quiet; otherwise matchesFileList. With the keyword "always-first" among
// the values of option `debug` every call computes the answer afresh.
// Errors of the command-line file test (an unset bin-directory variable
// when the implicit header is first asked for) propagate.
bool cachedFileListMatch(C_CmdArgs* cmdArgs, const U_Filename& file);

// The quiet test of a location's file under the process-wide command line;
// an empty location is not quiet. False while no command line is current.
bool isQuietFile(const U_RefPtr<U_LocationData>& location);
// The same under a given command line.
bool isQuietFile(C_CmdArgs* cmdArgs, const U_RefPtr<U_LocationData>& location);
// The quiet test of a file under the process-wide command line.
bool isQuietFile(const U_Filename& file);
