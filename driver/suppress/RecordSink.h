#pragma once
// Where the import hands each diagnostic it reads, for its suppression record.

#include "core/U_Ref.h"
#include "diagnostics/M_Diagnostic.h"

#include <cstdint>
#include <optional>

// Receives each diagnostic of one diagnostics file, in the file's order, as
// the import reads it (the write-back stages the diagnostic's suppression
// record, the one SupGen::fromDiagnostic makes), and then, once the import
// has brought the baseline up to date for that file, how the file was read.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void add(const U_RefPtr<M_Diagnostic>& diagnostic) = 0;
    // `formatRead` is the format of the diagnostics file read whole, or none
    // when it was missing or could not be read: the records added, if any,
    // do not stand for it.
    virtual void end(std::optional<std::uint32_t> formatRead) = 0;
};
