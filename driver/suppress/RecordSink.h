#pragma once
// Where the import hands the suppression record of each diagnostic it reads.

#include "core/U_Ref.h"
#include "diagnostics/M_SuppressionRecord.h"

// Receives the suppression record of each diagnostic of one diagnostics
// file, in the file's order, as the import makes it (the write-back stages
// them), and then whether the file was read whole.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void add(const U_RefPtr<M_SuppressionRecord>& record) = 0;
    // False when the diagnostics file was missing or could not be read: the
    // records added, if any, do not stand for the file.
    virtual void end(bool readWhole) = 0;
};
