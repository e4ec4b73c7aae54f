#pragma once
// Where the import hands the suppression record of each diagnostic it reads.

#include "core/U_Ref.h"
#include "diagnostics/M_InputTarn.h"
#include "diagnostics/M_SuppressionRecord.h"

// Receives the suppression record of each diagnostic of one diagnostics
// file, in the file's order, as the import makes it (the write-back stages
// them), and then the file as it was read.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void add(const U_RefPtr<M_SuppressionRecord>& record) = 0;
    // `read` is the diagnostics file read whole, or null when it was missing
    // or could not be read: the records added, if any, do not stand for it.
    virtual void end(const M_InputTarn* read) = 0;
};
