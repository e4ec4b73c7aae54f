/*
 * Implements the configuration error and the argument and file-open errors derived from it. Each
 * argument error passes an empty message to its base, then formats its own text into a
 * function-local static string through storeText. what() returns that string, so every exception
 * of one class reports the text of the latest construction of that class. The file-open error
 * instead keeps the file name class-wide and builds its text on each what() call.
 */
#include "config/errors/ConfigurationErrors.h"

#include "encoding/CowString.h"

#include <sstream>

C_ConfigurationException::C_ConfigurationException(const std::string& message)
    : U_UserException(message), m_exitStatus(10), m_hasExitStatus(false)
{
}

C_ConfigurationException::C_ConfigurationException(int status, const std::string& message)
    : U_UserException(message), m_exitStatus(status), m_hasExitStatus(true)
{
}

namespace {
// Builds a text through a string stream and stores it; a failure while
// building leaves the stored text as it was.
template <class Build>
void storeText(std::string& target, Build build)
{
    // Any throw while formatting, such as a failed allocation, is swallowed, so a constructor
    // never throws from here and the previous text of the class remains.
    try {
        std::ostringstream out;
        build(out);
        target = out.str();
    } catch (...) {
    }
}
} // namespace

// The base gets an empty message; the readable text lives only in this class's static string. For
// word "-foo" the text becomes "\nERROR: Unknown argument: -foo\n\n".
C_InvalidArgException::C_InvalidArgException(const std::string& word) : C_ConfigurationException(std::string())
{
    storeText(text(), [&](std::ostream& out) { out << "\nERROR: Unknown argument: " << word << "\n\n"; });
}

const char* C_InvalidArgException::what() const noexcept { return text().c_str(); }
const std::string& C_InvalidArgException::classText() { return text(); }
std::string& C_InvalidArgException::text()
{
    static std::string value;
    return value;
}

C_ValueExpectedException::C_ValueExpectedException(const std::string& optionName)
    : C_ConfigurationException(std::string())
{
    storeText(text(), [&](std::ostream& out) { out << "\nERROR: Argument expected after " << optionName << "\n\n"; });
}

const char* C_ValueExpectedException::what() const noexcept { return text().c_str(); }
const std::string& C_ValueExpectedException::classText() { return text(); }
std::string& C_ValueExpectedException::text()
{
    static std::string value;
    return value;
}

C_InvalidArgValueException::C_InvalidArgValueException(const std::string& optionName, const std::string& value)
    : C_ConfigurationException(std::string())
{
    storeText(text(), [&](std::ostream& out) {
        out << "\nERROR: " << value << " is not a valid argument for option: " << optionName << "\n\n";
    });
}

const char* C_InvalidArgValueException::what() const noexcept { return text().c_str(); }
const std::string& C_InvalidArgValueException::classText() { return text(); }
std::string& C_InvalidArgValueException::text()
{
    static std::string value;
    return value;
}

// The base constructor runs first and overwrites C_InvalidArgValueException's shared text with its
// empty-argument form, "\nERROR:  is not a valid argument for option: \n\n"; only then is this
// class's own text stored.
C_InvalidViaException::C_InvalidViaException(const std::string& fileName)
    : C_InvalidArgValueException(std::string(), std::string())
{
    storeText(text(), [&](std::ostream& out) { out << "\nERROR: Unable to open " << fileName << "\n\n"; });
}

const char* C_InvalidViaException::what() const noexcept { return text().c_str(); }
const std::string& C_InvalidViaException::classText() { return text(); }
std::string& C_InvalidViaException::text()
{
    static std::string value;
    return value;
}

QL_TranslateFileOpenException::QL_TranslateFileOpenException(const std::string& name) : QL_TranslateException("")
{
    fileName() = name;
}

QL_TranslateFileOpenException::QL_TranslateFileOpenException(const CowString& name) : QL_TranslateException("")
{
    fileName() = name.c_str();
}

const char* QL_TranslateFileOpenException::what() const noexcept
{
    try {
        // The text is rebuilt from the class-wide name on every call; with name "a.txt" it reads
        // "Cannot open file: 'a.txt'.".
        text() = "Cannot open file: '" + fileName() + "'.";
    } catch (...) {
        // If building the string throws, a fixed literal is returned so what() keeps its noexcept
        // promise.
        return "Cannot open file";
    }
    return text().c_str();
}

std::string& QL_TranslateFileOpenException::fileName()
{
    static std::string name;
    return name;
}

std::string& QL_TranslateFileOpenException::text()
{
    static std::string message;
    return message;
}
