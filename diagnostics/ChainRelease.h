#pragma once
// Releases the parts of dying locations and macro-history steps without
// nesting destructor calls. A location holds locations (included-from,
// instantiated-from, called-from) and a macro history, and a step holds a
// location and its parent; letting go of the head of a long chain would
// otherwise destroy the chain by recursion, one stack frame per link.
//
// A dying object hands its parts to a ChainRelease. A part that others still
// hold is let go at once (nothing is destroyed). A part whose last holder is
// dying joins a list; run() takes them one at a time, first empties each of
// its own parts (which are handed over the same way) and then destroys it,
// so its destructor finds nothing to release and never recurses.

#include "core/U_Ref.h"

#include <vector>

class U_LocationData;
class U_MacroHistory;

class ChainRelease {
public:
    // Takes the handle over (it is empty afterwards). Should the list fail to
    // grow, the handle is let go at once instead.
    void take(U_RefPtr<U_LocationData>& part) noexcept;
    void take(U_RefPtr<U_MacroHistory>& part) noexcept;

    // Lets go of every part in the list and of the parts that they alone held.
    void run() noexcept;

private:
    std::vector<U_RefPtr<U_LocationData>> m_locations;
    std::vector<U_RefPtr<U_MacroHistory>> m_histories;
};
