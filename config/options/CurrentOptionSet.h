#pragma once
// The option set of the process-wide command line, as the option kinds see
// it: a file-name list with no set of its own shows its names as option
// `expandfilenames` of this set says. The command line installs the reader
// of its set when it becomes current; until then there is no current set.

class C_Options;

using CurrentOptionSetReader = C_Options* (*)();

// Installs the reader of the current option set (null removes it). Never
// fails.
void installCurrentOptionSetReader(CurrentOptionSetReader reader);
// What the installed reader gives; null while there is no reader or no set.
C_Options* currentOptionSet();
