/*
 * Reads and shows the single-value option kinds. Each setFrom takes one value with
 * readOptionValue, except the switch, which reads one attached character or nothing. Text kinds
 * convert from the product encoding on the way in and back on the way out, and file names are also
 * normalised. reset restores the default captured at construction.
 */
#include "config/options/C_OptionValueKinds.h"

#include "config/options/ArgumentReader.h"
#include "config/errors/ConfigurationErrors.h"
#include "config/product/EncodingConversions.h"
#include "config/files/FileUtils.h"
#include "core/NumberText.h"

std::string C_OptionBool::asText() const
{
    return m_value ? "+ (on)" : "- (off)";
}

bool C_OptionBool::setFrom(std::istream& stream, bool* attached)
{
    if (attached == nullptr || !*attached) {
        // Alone it means on; the next word stays an argument.
        m_value = true;
        return true;
    }
    const int c = stream.get();
    if (c == '+') {
        m_value = true;
    } else if (c == '-') {
        m_value = false;
    } else {
        // At end of stream the reported value is empty; otherwise it is the single character read.
        const std::string text = (c == std::char_traits<char>::eof()) ? std::string()
                                                                      : std::string(1, static_cast<char>(c));
        throw C_InvalidArgValueException(name(), text);
    }
    return true;
}

std::string C_OptionInt::asText() const
{
    return intToString(m_value);
}

bool C_OptionInt::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    // A later occurrence replaces the earlier value.
    m_value = stringToInt(text);
    return true;
}

const char* C_OptionString::cStr() const
{
    // given() is what tells an unset option apart from one named with an empty value; a non-empty
    // default is returned even when not given.
    if (m_value.empty() && !given()) return nullptr;
    return m_value.c_str();
}

bool C_OptionString::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    m_value = text;
    return true;
}

C_OptionFilename::C_OptionFilename(const std::string& longName, const std::string& defaultValue)
    : C_OptionBase(longName), m_value(fromProductEncoding(defaultValue)), m_default(m_value)
{
}

std::string C_OptionFilename::asText() const
{
    return toProductEncoding(m_value);
}

void C_OptionFilename::reset()
{
    m_value = normalizeFilename(m_default);
}

bool C_OptionFilename::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    m_value = normalizeFilename(fromProductEncoding(text));
    return true;
}

void C_OptionFilename::setValue(const char* value)
{
    m_value = value ? normalizeFilename(fromProductEncoding(value)) : std::string();
}

C_OptionI8NString::C_OptionI8NString(const std::string& longName, const std::string& defaultValue)
    : C_OptionBase(longName), m_value(fromProductEncoding(defaultValue)), m_default(m_value)
{
}

std::string C_OptionI8NString::asText() const
{
    return toProductEncoding(m_value);
}

bool C_OptionI8NString::setFrom(std::istream& stream, bool* /*attached*/)
{
    std::string text;
    readOptionValue(text, name(), stream);
    m_value = fromProductEncoding(text);
    return true;
}
