#pragma once
// The option kinds that hold one value: a later occurrence replaces an
// earlier one.

#include "config/options/C_OptionBase.h"

#include <string>

// An on/off switch. Named alone it means on and reads nothing; with "+" or
// "-" attached it means on or off.
class C_OptionBool : public C_OptionBase {
public:
    C_OptionBool(const std::string& longName, bool defaultValue)
        : C_OptionBase(longName), m_value(defaultValue), m_default(defaultValue) {}

    // "+ (on)" or "- (off)".
    std::string asText() const override;
    void reset() override { m_value = m_default; }
    // Not attached: on. Attached: one character, "+" on, "-" off; any other
    // raises C_InvalidArgValueException(long name, that character) and keeps
    // the value.
    bool setFrom(std::istream& stream, bool* attached) override;

    bool value() const { return m_value; }
    void setValue(bool value) { m_value = value; }

private:
    bool m_value;
    bool m_default;
};

// A 32-bit integer, read as the leading decimal number of its text (0 when
// there is none; never an error).
class C_OptionInt : public C_OptionBase {
public:
    C_OptionInt(const std::string& longName, int defaultValue)
        : C_OptionBase(longName), m_value(defaultValue), m_default(defaultValue) {}

    std::string asText() const override;
    void reset() override { m_value = m_default; }
    // Raises C_ValueExpectedException when no value follows.
    bool setFrom(std::istream& stream, bool* attached) override;

    int value() const { return m_value; }
    void setValue(int value) { m_value = value; }

private:
    int m_value;
    int m_default;
};

// A text, stored as typed.
class C_OptionString : public C_OptionBase {
public:
    explicit C_OptionString(const std::string& longName) : C_OptionBase(longName) {}
    C_OptionString(const std::string& longName, const std::string& defaultValue)
        : C_OptionBase(longName), m_value(defaultValue), m_default(defaultValue) {}

    std::string asText() const override { return m_value; }
    void reset() override { m_value = m_default; }
    // Raises C_ValueExpectedException when no value follows.
    bool setFrom(std::istream& stream, bool* attached) override;

    const std::string& value() const { return m_value; }
    // Null when the value is empty and the option was not given; otherwise
    // the value's characters (empty for an option given an empty value).
    const char* cStr() const;
    // The characters; null gives the empty string.
    void setValue(const char* value) { m_value = value ? value : ""; }

private:
    std::string m_value;
    std::string m_default;
};

// A file name: stored in the internal encoding with '/' separators, shown in
// the product encoding. Not made absolute.
class C_OptionFilename : public C_OptionBase {
public:
    explicit C_OptionFilename(const std::string& longName) : C_OptionBase(longName) {}
    // The default is given in the product encoding.
    C_OptionFilename(const std::string& longName, const std::string& defaultValue);

    std::string asText() const override;
    void reset() override;
    // Raises C_ValueExpectedException when no value follows, and what the
    // encoding conversion raises.
    bool setFrom(std::istream& stream, bool* attached) override;

    // Internal encoding, '/' separators.
    const std::string& value() const { return m_value; }
    // As setFrom for the characters (product encoding); null gives "".
    void setValue(const char* value);

private:
    std::string m_value;
    std::string m_default;
};

// A text in the product encoding, stored in the internal encoding (no slash
// conversion), shown in the product encoding.
class C_OptionI8NString : public C_OptionBase {
public:
    explicit C_OptionI8NString(const std::string& longName) : C_OptionBase(longName) {}
    // The default is given in the product encoding.
    C_OptionI8NString(const std::string& longName, const std::string& defaultValue);

    std::string asText() const override;
    void reset() override { m_value = m_default; }
    // Raises C_ValueExpectedException when no value follows, and what the
    // encoding conversion raises.
    bool setFrom(std::istream& stream, bool* attached) override;

    const std::string& value() const { return m_value; }
    // The characters (internal encoding); null gives "".
    void setValue(const char* value) { m_value = value ? value : ""; }

private:
    std::string m_value;
    std::string m_default;
};
