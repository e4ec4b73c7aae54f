#pragma once
// Errors of the translation of text files into the internal encoding. They
// are configuration errors: the run frame reports their text and ends the
// run with the configuration-error status.

#include "config/errors/C_ConfigurationException.h"

#include <string>

class CowString;

// A translation that cannot be done; reports the message it was made with.
class QL_TranslateException : public C_ConfigurationException {
public:
    explicit QL_TranslateException(const std::string& message) : C_ConfigurationException(message) {}
};

// An encoding that no converter reads: "InvalidEncoding".
class QL_InvalidEncodingException : public QL_TranslateException {
public:
    QL_InvalidEncodingException() : QL_TranslateException("InvalidEncoding") {}
};

// A file that cannot be created or opened: "Cannot open file: '<name>'.".
// The name is one class-wide string that every construction replaces.
class QL_TranslateFileOpenException : public QL_TranslateException {
public:
    explicit QL_TranslateFileOpenException(const std::string& fileName);
    explicit QL_TranslateFileOpenException(const CowString& fileName);
    const char* what() const noexcept override;

private:
    static std::string& fileName();
    static std::string& text();
};
