#pragma once
// One stored suppression without its file: message number, line, column,
// tag and enabled flag. The tag is a text that the collector's text pool
// owns; the key only refers to it.

#include <cstdint>
#include <string>

class SuppressionKey {
public:
    // `tag` must outlive the key (a text of the collector's pool).
    SuppressionKey(std::uint32_t message, std::uint32_t line, std::uint32_t column, const std::string& tag,
                   bool enabled)
        : m_message(message), m_line(line), m_column(column), m_tag(&tag), m_enabled(enabled)
    {
    }

    std::uint32_t message() const { return m_message; }
    std::uint32_t line() const { return m_line; }
    std::uint32_t column() const { return m_column; }
    const std::string& tag() const { return *m_tag; }
    bool enabled() const { return m_enabled; }

private:
    std::uint32_t m_message;
    std::uint32_t m_line;
    std::uint32_t m_column;
    const std::string* m_tag;
    bool m_enabled;
};
