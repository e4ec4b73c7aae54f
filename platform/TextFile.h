#pragma once
// Text files read as the Windows C library reads them in text mode: every
// CR LF pair arrives as a single LF.

#include <cstdio>
#include <string>

// Opens `path` for reading as a C stream that turns CR LF into LF (a CR not
// followed by LF is kept) and puts it in `stream`. The stream cannot seek.
// False (and `stream` null) when the file cannot be opened or is not a
// regular file (see openRegularFile), with `error` as openRegularFile sets it.
bool openTextFile(const std::string& path, std::FILE*& stream, int& error);
bool openTextFile(const std::string& path, std::FILE*& stream);

// A C stream reading the file open on `descriptor` from its start: as
// openTextFile makes it when `text` is set, else its bytes as they are. The
// stream takes the descriptor over (closing the stream closes it). False
// (`stream` null, the descriptor closed) on failure, with `error` set.
bool openDescriptorFromStart(int descriptor, bool text, std::FILE*& stream, int& error);
