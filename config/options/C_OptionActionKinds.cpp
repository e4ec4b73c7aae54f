/*
 * Action options that act as their value is read. Echo writes the value to standard output. Forget
 * resolves the value as an option name in the set given by setLookup, then resets that option.
 */
#include "config/options/C_OptionActionKinds.h"

#include "config/options/ArgumentReader.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/options/OptionNameTable.h"

#include <iostream>

bool C_OptionEcho::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    std::cout << text << std::endl;
    return true;
}

bool C_OptionForget::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    C_OptionBase* option = nullptr;
    if (m_owner != nullptr) {
        int matched = 0;
        option = findOptionIn(m_options, text.c_str(), matched, optionNameTableA(m_productRow));
    }
    // Without an owner, or when no name matches, the text is reported as an invalid value.
    if (option == nullptr) throw C_InvalidArgValueException(name(), text);
    option->forget();
    return true;
}

void C_OptionForget::takeOver(C_OptionForget* other)
{
    if (other == nullptr || other == this) return;
    swap(*other);
    std::swap(m_owner, other->m_owner);
    std::swap(m_options, other->m_options);
    std::swap(m_productRow, other->m_productRow);
    delete other;
}
