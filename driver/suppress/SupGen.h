#pragma once
// The maker of suppression records: one record per diagnostic (kind 2, tag
// "BLSup" for the run) and one from a stored suppression.

#include "core/U_Ref.h"
#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_SuppressionRecord.h"
#include "diagnostics/R_Writer.h"

#include <cstdint>
#include <string>

class SupGen {
public:
    // Two untyped pointers that nothing reads (kept for the class's shape).
    SupGen() = default;
    SupGen(void* first, void* second) : m_first(first), m_second(second) {}
    SupGen(const SupGen&) = default;
    SupGen& operator=(const SupGen&) = default;
    virtual ~SupGen() = default;
    void setFirst(void* pointer) { m_first = pointer; }
    void setSecond(void* pointer) { m_second = pointer; }

    // A record of `kind` with the diagnostic's location (also as its covered
    // location), the tag and the one message pair (number, number) in signed
    // decimal; none for a diagnostic that is none.
    static U_RefPtr<M_SuppressionRecord> makeRecord(const U_RefPtr<M_Diagnostic>& diagnostic, const std::string& tag,
                                                    std::uint32_t kind);
    // makeRecord with kind 2.
    static U_RefPtr<M_SuppressionRecord> fromDiagnosticWithTag(const U_RefPtr<M_Diagnostic>& diagnostic,
                                                               const std::string& tag);
    // makeRecord with kind 2 and the tag "BLSup": the record of the import.
    static U_RefPtr<M_SuppressionRecord> fromDiagnostic(const U_RefPtr<M_Diagnostic>& diagnostic);
    // Writes the body of the record fromDiagnostic makes for `diagnostic` (a
    // diagnostic that is one), without making it: the same bytes. Raises
    // R_WritingException as the writer does.
    static void writeFromDiagnostic(R_Writer& writer, const U_RefPtr<M_Diagnostic>& diagnostic);
    // The tag of the import's records, "BLSup".
    static const std::string& baselineTag();
    // A message number as a record's message text: signed decimal (2^31 and
    // above read negative).
    static std::string messageText(std::uint32_t message);
    // A record of `kind` at a new plain location of `file` (product
    // encoding), line and column, with the tag and the message pair of
    // `message`. Raises what fromProductEncoding raises.
    static U_RefPtr<M_SuppressionRecord> fromStoredRecord(const std::string& file, std::uint32_t line,
                                                          std::uint32_t column, const std::string& tag,
                                                          std::uint32_t kind, std::uint32_t message);

private:
    void* m_first = nullptr;
    void* m_second = nullptr;
};
