#pragma once
// The exceptions of config/: the configuration error and its kinds (the
// argument errors, the translation errors).

#include "core/U_Exception.h"

#include <string>

// The error of every command-line and configuration problem. The run frame
// ends the run with the configuration-error status (10) for all of them.

class C_ConfigurationException : public U_UserException {
public:
    // The message becomes the process-wide user-error text; status 10, not
    // marked as carrying a status of its own.
    explicit C_ConfigurationException(const std::string& message);
    // Carries `status` and marks it as given.
    C_ConfigurationException(int status, const std::string& message);
    C_ConfigurationException(const C_ConfigurationException& other) = default;
    ~C_ConfigurationException() override = default;

    virtual int exitStatus() const { return m_exitStatus; }
    virtual bool hasExitStatus() const { return m_hasExitStatus; }

private:
    int m_exitStatus;
    bool m_hasExitStatus;
};

// The errors of the argument reader. Each class keeps its text in one
// class-wide string that every construction (not a copy) of that class
// replaces; what() returns it. The texts start with a newline, then
// "ERROR: " and the message, and end with two newlines.

// An argument word that names no option of the product.
class C_InvalidArgException : public C_ConfigurationException {
public:
    // `word` is the whole argument, with its leading "-":
    // "\nERROR: Unknown argument: <word>\n\n".
    explicit C_InvalidArgException(const std::string& word);
    C_InvalidArgException(const C_InvalidArgException& other) = default;
    const char* what() const noexcept override;
    static const std::string& classText();

private:
    static std::string& text();
};

// The argument words ended where an option needed its value.
class C_ValueExpectedException : public C_ConfigurationException {
public:
    // "\nERROR: Argument expected after <name>\n\n".
    explicit C_ValueExpectedException(const std::string& optionName);
    C_ValueExpectedException(const C_ValueExpectedException& other) = default;
    const char* what() const noexcept override;
    static const std::string& classText();

private:
    static std::string& text();
};

// A value that the option's kind does not accept.
class C_InvalidArgValueException : public C_ConfigurationException {
public:
    // "\nERROR: <value> is not a valid argument for option: <name>\n\n".
    C_InvalidArgValueException(const std::string& optionName, const std::string& value);
    C_InvalidArgValueException(const C_InvalidArgValueException& other) = default;
    const char* what() const noexcept override;
    static const std::string& classText();

private:
    static std::string& text();
};

// A via or list file that cannot be opened. Its construction also replaces
// the text of C_InvalidArgValueException (with that class's empty form).
class C_InvalidViaException : public C_InvalidArgValueException {
public:
    // `fileName` in the product encoding: "\nERROR: Unable to open <file>\n\n".
    explicit C_InvalidViaException(const std::string& fileName);
    C_InvalidViaException(const C_InvalidViaException& other) = default;
    const char* what() const noexcept override;
    static const std::string& classText();

private:
    static std::string& text();
};

// Errors of the translation of text files into the internal encoding. They
// are configuration errors: the run frame reports their text and ends the
// run with the configuration-error status.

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
