#pragma once
// The errors of the argument reader. Each class keeps its text in one
// class-wide string that every construction (not a copy) of that class
// replaces; what() returns it. The texts start with a newline, then
// "ERROR: " and the message, and end with two newlines.

#include "config/errors/C_ConfigurationException.h"

#include <string>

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
