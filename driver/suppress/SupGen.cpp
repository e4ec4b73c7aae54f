/*
 * Builds suppression records from diagnostics or from stored values; every path goes through
 * newRecord, which turns the message number into signed decimal text and uses it as both halves of
 * the single message pair. The run's baseline tag is one static string, and writeFromDiagnostic
 * sends the same fields straight to the writer without building a record.
 */
#include "driver/suppress/SupGen.h"

#include "config/product/EncodingConversions.h"
#include "config/files/U_Filename.h"
#include "diagnostics/M_OutputRecords.h"
#include "diagnostics/U_LocationData.h"

namespace {

U_RefPtr<M_SuppressionRecord> newRecord(std::uint32_t kind, const U_LocationHandle& location, const std::string& tag,
                                        std::uint32_t message)
{
    // messageText reads the number as signed, so 4294967295 becomes "-1".
    std::string text = SupGen::messageText(message);
    M_MessagePairs pairs;
    pairs.emplace_back(text, text);
    // The last location argument is left as an empty handle.
    return U_RefPtr<M_SuppressionRecord>(
        new M_SuppressionRecord(kind, location, tag, pairs, location, U_LocationHandle()));
}

} // namespace

U_RefPtr<M_SuppressionRecord> SupGen::makeRecord(const U_RefPtr<M_Diagnostic>& diagnostic, const std::string& tag,
                                                 std::uint32_t kind)
{
    if (!diagnostic)
        return U_RefPtr<M_SuppressionRecord>();
    return newRecord(kind, diagnostic->location, tag, static_cast<std::uint32_t>(diagnostic->message));
}

U_RefPtr<M_SuppressionRecord> SupGen::fromDiagnosticWithTag(const U_RefPtr<M_Diagnostic>& diagnostic,
                                                            const std::string& tag)
{
    return makeRecord(diagnostic, tag, 2);
}

std::string SupGen::messageText(std::uint32_t message)
{
    return std::to_string(static_cast<std::int32_t>(message));
}

const std::string& SupGen::baselineTag()
{
    // A function-local static, so the text is built on the first call and the same reference is
    // returned every time.
    static const std::string tag("BLSup");
    return tag;
}

U_RefPtr<M_SuppressionRecord> SupGen::fromDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    return fromDiagnosticWithTag(diagnostic, baselineTag());
}

void SupGen::writeFromDiagnostic(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic)
{
    writeSuppressionRecordBody(writer, 2, diagnostic->location, baselineTag(),
                               messageText(static_cast<std::uint32_t>(diagnostic->message)));
}

U_RefPtr<M_SuppressionRecord> SupGen::fromStoredRecord(const std::string& file, std::uint32_t line,
                                                       std::uint32_t column, const std::string& tag,
                                                       std::uint32_t kind, std::uint32_t message)
{
    // The stored name is converted from the product encoding before it becomes the file identity
    // of the new location.
    const U_Filename identity = makeFileIdentity(fromProductEncoding(file));
    return newRecord(kind, createLocation(identity, line, column), tag, message);
}
