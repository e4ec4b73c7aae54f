#pragma once
// Where the import hands the suppression record of each diagnostic it reads.

#include "core/U_Ref.h"
#include "diagnostics/M_SuppressionRecord.h"

#include <cstdint>
#include <optional>

// Receives the suppression record of each diagnostic of one diagnostics
// file, in the file's order, as the import makes it (the write-back stages
// them), and then, once the import has brought the baseline up to date for
// that file, how the file was read.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void add(const U_RefPtr<M_SuppressionRecord>& record) = 0;
    // `formatRead` is the format of the diagnostics file read whole, or none
    // when it was missing or could not be read: the records added, if any,
    // do not stand for it.
    virtual void end(std::optional<std::uint32_t> formatRead) = 0;
};
