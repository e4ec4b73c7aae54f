#pragma once
// A small reader of Windows-style ".ini" files: "[section]" lines and
// "key=value" lines; lines starting with ';' or '#' are comments.

#include <string>

// The value of `key` in `section` of the file `path`: section and key are
// matched ignoring the case of ASCII letters, the first match wins, and the
// value is trimmed of blanks (and of a CR of a CR LF line end). The default
// when the file cannot be read or holds no such section or key.
std::string readIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue);
// As above; `error` is the errno of an open that failed, else 0.
std::string readIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& defaultValue, int& error);
