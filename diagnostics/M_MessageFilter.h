#pragma once
// Selection of diagnostics by message number through the integer-list
// options `only` and `nomsg`. The diagnostics-file writer asks it for every
// diagnostic it sends while option `nogen` is on; with `nogen` off the
// writer does not filter by number at all.

#include "core/U_Ref.h"

#include <set>
#include <vector>

class C_Options;
class M_Diagnostic;

// The two sets of message numbers the filter decides by.
class M_MessageFilter {
public:
    M_MessageFilter() = default;
    M_MessageFilter(const std::vector<int>& only, const std::vector<int>& nomsg);

    // The values of options `only` and `nomsg` of an option set, as they
    // are at the time of the call.
    static M_MessageFilter fromOptions(const C_Options& options);
    // The same for the process-wide command line; with none current, the
    // filter selects every number.
    static M_MessageFilter fromCurrentOptions();

    // Rejected when in `nomsg`; otherwise selected when `only` is empty or
    // holds the number. `nomsg` wins over `only`.
    bool selects(int message) const;

private:
    std::set<int> m_only;
    std::set<int> m_nomsg;
};

// Whether a message number passes the filter of the process-wide command
// line. The option values are taken at the first call and kept to the end
// of the process: later changes of the options are not seen.
bool isMessageSelected(int message);

// The same rule for a diagnostic's message number, with its own sets, also
// taken at its first call. A diagnostic that is none is not selected.
bool isDiagnosticSelected(U_RefPtr<M_Diagnostic> diagnostic);
