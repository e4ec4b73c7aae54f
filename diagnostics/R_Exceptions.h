#pragma once
// Errors of the byte-level reader and writer of the diagnostics file.

#include "core/U_Exception.h"

// A write that the C library did not complete.
class R_WritingException : public U_UserException {
public:
    const char* what() const noexcept override;
};

// Base of the reading errors; callers catch this one.
class R_ReadingException : public U_UserException {
public:
    const char* what() const noexcept override;
};

// A read that could not be completed (the file ended inside a value, a
// length runs past the end, or the C library reported an error). Reports
// "Problems reading binary file. errno (<n>): <strerror(n)>". The text is
// kept once per class: an exception reports the latest construction's text.
class R_ReadingReadException : public R_ReadingException {
public:
    explicit R_ReadingReadException(int errorNumber);
    const char* what() const noexcept override;
};

// The end-of-file test could not read its look-ahead byte although the file
// was not at its end. Reports "Problems reading binary file at eof. errno
// (<n>): <strerror(n)>", kept once per class like the above.
class R_ReadingEOFException : public R_ReadingException {
public:
    explicit R_ReadingEOFException(int errorNumber);
    const char* what() const noexcept override;
};
