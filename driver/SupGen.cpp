/*
 * Builds suppression records from a diagnostic or from a stored baseline row. Each record pairs
 * its message number with itself as text and uses the one location both as its own and as the
 * covered location, with an empty last location. A plain diagnostic gets kind 2 and the tag BLSup.
 */
#include "driver/SupGen.h"

#include "config/EncodingConversions.h"
#include "config/U_Filename.h"
#include "diagnostics/U_LocationData.h"

namespace {

// A message number as text: signed decimal (2^31 and above read negative).
std::string messageText(std::uint32_t message)
{
    // For example, 4294967295 becomes "-1" and 2147483648 becomes "-2147483648".
    return std::to_string(static_cast<std::int32_t>(message));
}

U_RefPtr<M_SuppressionRecord> newRecord(std::uint32_t kind, const U_LocationHandle& location, const std::string& tag,
                                        std::uint32_t message)
{
    std::string text = messageText(message);
    M_MessagePairs pairs;
    pairs.emplace_back(text, text);
    return U_RefPtr<M_SuppressionRecord>(
        new M_SuppressionRecord(kind, location, tag, pairs, location, U_LocationHandle()));
}

} // namespace

U_RefPtr<M_SuppressionRecord> SupGen::makeRecord(const U_RefPtr<M_Diagnostic>& diagnostic, const std::string& tag,
                                                 std::uint32_t kind)
{
    // A null diagnostic yields an empty record handle, not an error.
    if (!diagnostic)
        return U_RefPtr<M_SuppressionRecord>();
    return newRecord(kind, diagnostic->location, tag, static_cast<std::uint32_t>(diagnostic->message));
}

U_RefPtr<M_SuppressionRecord> SupGen::fromDiagnosticWithTag(const U_RefPtr<M_Diagnostic>& diagnostic,
                                                            const std::string& tag)
{
    return makeRecord(diagnostic, tag, 2);
}

U_RefPtr<M_SuppressionRecord> SupGen::fromDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    static const std::string tag("BLSup");
    return fromDiagnosticWithTag(diagnostic, tag);
}

U_RefPtr<M_SuppressionRecord> SupGen::fromStoredRecord(const std::string& file, std::uint32_t line,
                                                       std::uint32_t column, const std::string& tag,
                                                       std::uint32_t kind, std::uint32_t message)
{
    // The stored name is first converted out of the product encoding, then made into a file
    // identity for the new location.
    const U_Filename identity = makeFileIdentity(fromProductEncoding(file));
    return newRecord(kind, createLocation(identity, line, column), tag, message);
}
