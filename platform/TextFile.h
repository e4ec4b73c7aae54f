#pragma once
// Text files read as the Windows C library reads them in text mode: every
// CR LF pair arrives as a single LF.

#include <cstdio>
#include <string>

// Opens `path` for reading as a C stream that turns CR LF into LF (a CR not
// followed by LF is kept) and puts it in `stream`. The stream cannot seek.
// False (and `stream` null) when the file cannot be opened or is not a
// regular file (see openRegularFile).
bool openTextFile(const std::string& path, std::FILE*& stream);
