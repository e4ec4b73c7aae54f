#pragma once
// Text files read as the Windows C library reads them in text mode: every
// CR LF pair arrives as a single LF.

#include <cstdio>
#include <string>

// Opens `path` for reading as a C stream that turns CR LF into LF (a CR not
// followed by LF is kept). The stream cannot seek. Null when the file cannot
// be opened.
std::FILE* platformOpenTextFile(const std::string& path);
