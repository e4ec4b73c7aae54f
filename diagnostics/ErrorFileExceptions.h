#pragma once
// The exceptions of the diagnostics file: the errors of reading and writing
// it (R_ReadingException, R_WritingException and their kinds) and the
// rejections of its contents (the M_ErrorFileException family).

#include "core/U_Exception.h"

#include <cstdint>
#include <string>
#include <utility>

// Errors of the diagnostics file. All are user errors reported by their text
// alone. The reader of a diagnostics file turns every one of them into an
// empty result; on the writing side they travel up to the run frame.

// Base of the diagnostics-file errors; reports the process-wide user text.
class M_ErrorFileException : public U_UserException {
public:
    M_ErrorFileException() = default;
};

// The file cannot be opened (for reading or writing), or its version id
// cannot be read. Reports "Cannot write error file '<name>'." on both sides.
class M_BadFileOpenException : public M_ErrorFileException {
public:
    // `fileName` is the name as handed to the C library (product encoding).
    explicit M_BadFileOpenException(const std::string& fileName);
    const char* what() const noexcept override;
    const std::string& fileName() const { return m_fileName; }

private:
    std::string m_fileName;
    std::string m_text;
};

// The version id of the header is not one of the accepted ones.
class M_BadErrorFileVersion : public M_ErrorFileException {
public:
    explicit M_BadErrorFileVersion(std::uint32_t versionId);
    const char* what() const noexcept override;
    std::uint32_t versionId() const { return m_versionId; }

private:
    std::uint32_t m_versionId;
    std::string m_text;
};

// A record tag (tagged format) or record type (old format) outside its table.
class M_BadInfoTypeException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

// An old-format list marker that is not 0.
class M_HasListParameterException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

class M_BadIntReadException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

class M_BadTextReadException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

class M_BadIntWriteException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

class M_BadTextWriteException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

// A block would be appended to a file whose format cannot take it (an
// old-format file): appending would make a readable file unreadable.
class M_BadVersionForAppendException : public M_ErrorFileException {
public:
    explicit M_BadVersionForAppendException(std::uint32_t versionId);
    const char* what() const noexcept override;
    std::uint32_t versionId() const { return m_versionId; }

private:
    std::uint32_t m_versionId;
    std::string m_text;
};

class M_EOFException : public M_ErrorFileException {
public:
    const char* what() const noexcept override;
};

// Errors of the byte-level reader and writer of the diagnostics file.

// A write that the C library did not complete. The text is "Problems
// writing binary file." unless the raiser names the file and the reason.
class R_WritingException : public U_UserException {
public:
    R_WritingException() = default;
    explicit R_WritingException(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override;

private:
    std::string m_text;
};

// Base of the reading errors; callers catch this one.
class R_ReadingException : public U_UserException {
public:
    R_ReadingException() = default;
    const char* what() const noexcept override;
    // The C library's error number of the failed read; 0 when the file
    // merely ended or its contents were at fault.
    int errorNumber() const noexcept { return m_errorNumber; }

protected:
    explicit R_ReadingException(int errorNumber) : m_errorNumber(errorNumber) {}

private:
    int m_errorNumber = 0;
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
