#pragma once
// Regions of source text that suppression pragmas delimit. A place in the
// text is a location chain: the location, then the include that read its
// file, then that include's own include, and so on out to the main file.
// A region runs from the chain of the pragma that started hiding to the
// chain of the one that ended it; an empty end chain means still open.

#include "core/U_Ref.h"
#include "diagnostics/U_LocationData.h"

#include <vector>

using LocationChain = std::vector<U_RefPtr<U_LocationData>>;

struct PragmaRegion {
    LocationChain begin;
    LocationChain end;

    bool isOpen() const { return end.empty(); }
};

// Regions in the order they were started.
using PragmaRegionList = std::vector<PragmaRegion>;

// The location followed by its include chain, outermost last; an empty
// location gives the empty chain.
LocationChain locationChain(const U_RefPtr<U_LocationData>& location);

// Whether the place `a` comes at or before the place `b`. An empty `a` is
// before nothing; an empty `b` (an open end) comes after everything.
// The chains are compared from their outermost locations inward, going one
// level further in only while both are in the same file on the same line;
// the first differing line decides. Chains that end up equal, or that part
// into different files below an equal line, count as before (the order is
// inclusive). Chains whose outermost files differ are not comparable: false.
// Columns play no part.
bool chainBefore(const LocationChain& a, const LocationChain& b);

// Whether some region of `list` holds `chain`: its begin is before the
// chain and the chain is before its end (always true for an open end).
bool regionListContains(const LocationChain& chain, const PragmaRegionList& list);

// Applies one pragma at `chain` to a region list. suppress true starts an
// open region unless the last region is still open; suppress false ends the
// last region when it is open and otherwise does nothing.
void applyPragma(PragmaRegionList& list, const LocationChain& chain, bool suppress);
