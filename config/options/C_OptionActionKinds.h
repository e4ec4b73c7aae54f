#pragma once
// The option kinds that act while the arguments are read and store nothing.

#include "config/options/C_OptionBase.h"

class C_CmdArgs;
class C_Options;

// Prints its value and a newline on standard output the moment it is read.
class C_OptionEcho : public C_OptionBase {
public:
    explicit C_OptionEcho(const std::string& longName) : C_OptionBase(longName) {}

    std::string asText() const override { return std::string(); }
    // Raises C_ValueExpectedException when no value follows.
    bool setFrom(std::istream& stream, bool* attached) override;
};

// Sends the option it names back to its default, as if never named.
class C_OptionForget : public C_OptionBase {
public:
    explicit C_OptionForget(const std::string& longName)
        : C_OptionBase(longName), m_owner(nullptr), m_options(nullptr), m_productRow(-1)
    {
    }
    // A copy has no owner and nothing to look names up in.
    C_OptionForget(const C_OptionForget& other)
        : C_OptionBase(other), m_owner(nullptr), m_options(nullptr), m_productRow(-1)
    {
    }

    // The command line whose option set holds this option.
    void setOwner(C_CmdArgs* owner) { m_owner = owner; }
    C_CmdArgs* owner() const { return m_owner; }
    // Where names are looked up: the option set holding this option and the
    // owner's product row.
    void setLookup(C_Options* options, int productRow)
    {
        m_options = options;
        m_productRow = productRow;
    }

    std::string asText() const override { return std::string(); }
    // Looks the text up in option-name table A of the owner's product as the
    // argument reader looks up an argument, and forgets that option. Raises
    // C_InvalidArgValueException(long name, text) when it names no option (or
    // there is no owner), C_ValueExpectedException when no text follows.
    bool setFrom(std::istream& stream, bool* attached) override;

    // Exchanges contents (name, given flag, owner) with `other`, then destroys it.
    void takeOver(C_OptionForget* other);

private:
    C_CmdArgs* m_owner;
    C_Options* m_options;
    int m_productRow;
};
