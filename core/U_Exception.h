#pragma once
// Root of the program's errors.

#include <exception>
#include <ostream>
#include <string>

// Any error the program raises; reports "don't know cause" unless a derived
// class says more.
class U_Exception : public std::exception {
public:
    U_Exception() = default;
    U_Exception(const U_Exception&) = default;
    U_Exception& operator=(const U_Exception&) = default;
    ~U_Exception() override = default;
    const char* what() const noexcept override;
};

// An error meant for the user, reported by its text alone. The text is one
// process-wide string: every construction (not a copy) of a U_UserException
// or of a derived class replaces it, and a class that keeps this what()
// reports whatever the most recent construction set.
class U_UserException : public U_Exception {
public:
    // Sets the process-wide text to "UserException: don't know cause".
    U_UserException();
    // Sets the process-wide text to `text`.
    explicit U_UserException(const std::string& text);
    // Copies leave the process-wide text alone.
    U_UserException(const U_UserException& other) : U_Exception(other) {}
    U_UserException& operator=(const U_UserException&) { return *this; }
    ~U_UserException() override = default;

    const char* what() const noexcept override;
    // Writes what() to the stream, without a line end.
    virtual std::ostream& print(std::ostream& out) const;

    // The current process-wide text.
    static const std::string& classText();

private:
    static std::string& text();
};

// Internal assertion failure; outside the hierarchy on purpose.
class U_AssertException {};
