#pragma once
// A file identifier as the run's file table keeps it. Most identifiers are
// MD5 digests, 32 lower-case hex digits: such a one is held as its 16 bytes,
// inside the value; any other text is held as it is.

#include <QString>

#include <array>
#include <cstdint>
#include <variant>

class CompactIdentifier {
public:
    // The null text.
    CompactIdentifier() = default;
    // The identifier `text` (null, empty or any other). Never fails.
    CompactIdentifier(const QString& text);

    // The identifier as text (null when made from the null text).
    QString text() const;

    // Equal as texts (the null and the empty text are equal, as QString has it).
    bool operator==(const CompactIdentifier& other) const;
    bool operator!=(const CompactIdentifier& other) const { return !(*this == other); }

private:
    using Digest = std::array<std::uint8_t, 16>;
    // The digest's 16 bytes, or any other text (null by default); one of
    // them at a time, in the space of the larger.
    std::variant<QString, Digest> m_value;
};
