#pragma once
// The common base of every option kind: the option's long name and whether
// the option was named in the arguments.

#include <istream>
#include <string>
#include <utility>

class C_OptionBase {
public:
    // A new option: not given.
    explicit C_OptionBase(const std::string& longName) : m_name(longName), m_given(false) {}
    C_OptionBase(const C_OptionBase& other) = default;
    C_OptionBase& operator=(const C_OptionBase& other) = default;
    virtual ~C_OptionBase() = default;

    // The value as text (settings listing).
    virtual std::string asText() const = 0;
    // Sets the value back to the default.
    virtual void reset() {}
    // Takes a value from the argument stream. `attached` points to true when
    // the stream holds the rest of the option's own word (-tab4), to false
    // when it is the stream of the following words. Returns true; failures
    // are C_InvalidArgValueException or C_ValueExpectedException.
    virtual bool setFrom(std::istream& stream, bool* attached) = 0;

    // A copy of the long name.
    std::string name() const { return m_name; }
    // The option was named (and not forgotten since).
    bool given() const { return m_given; }

    // The option was named: marks it given first (so it stays given when
    // reading the value fails), then reads the value with setFrom.
    bool process(std::istream& stream, bool* attached)
    {
        m_given = true;
        return setFrom(stream, attached);
    }
    // Back to the state of a new option: default value, not given.
    void forget()
    {
        reset();
        m_given = false;
    }
    // Exchanges long names and given flags with another option.
    void swap(C_OptionBase& other)
    {
        std::swap(m_name, other.m_name);
        std::swap(m_given, other.m_given);
    }

private:
    std::string m_name;
    bool m_given;
};
