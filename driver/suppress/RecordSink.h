#pragma once
// Where the import hands each diagnostic it reads, for its suppression record.

#include "core/U_Ref.h"
#include "diagnostics/M_Diagnostic.h"


// Receives each diagnostic of one diagnostics file, in the file's order, as
// the import reads it (the write-back stages the diagnostic's suppression
// record, the one SupGen::fromDiagnostic makes, in the block it has begun
// for the file).
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void add(const U_RefPtr<M_Diagnostic>& diagnostic) = 0;
};
