#include "diagnostics/PragmaRegion.h"

#include "diagnostics/LocationCompare.h"

#include <cstdint>

LocationChain locationChain(const U_RefPtr<U_LocationData>& location)
{
    LocationChain chain;
    U_RefPtr<U_LocationData> current = location;
    // Follows include locations outward until one has none, so the given location comes first and
    // the outermost one last.
    while (current) {
        chain.push_back(current);
        if (!locationHasInclLoc(current))
            break;
        current = locationInclLoc(current);
    }
    return chain;
}

bool chainBefore(const LocationChain& a, const LocationChain& b)
{
    if (a.empty())
        return false;
    if (b.empty())
        return true;
    auto ia = a.rbegin();
    auto ib = b.rbegin();
    if (!sameLocationFile(*ia, *ib))
        return false;
    for (; ia != a.rend() && ib != b.rend(); ++ia, ++ib) {
        if (!sameLocationFile(*ia, *ib))
            return true; // two includes behind one line: no order, a tie
        // Lines compare as signed 32-bit values.
        const auto lineA = static_cast<std::int32_t>(locationLine(*ia));
        const auto lineB = static_cast<std::int32_t>(locationLine(*ib));
        if (lineA != lineB)
            return lineA < lineB;
    }
    return true;
}

bool regionListContains(const LocationChain& chain, const PragmaRegionList& list)
{
    for (const PragmaRegion& region : list) {
        // When a region's begin has another outermost file than the chain, chainBefore gives
        // false, so that region never holds the chain.
        if (chainBefore(region.begin, chain) && chainBefore(chain, region.end))
            return true;
    }
    return false;
}

void applyPragma(PragmaRegionList& list, const LocationChain& chain, bool suppress)
{
    if (!list.empty() && list.back().isOpen()) {
        if (!suppress)
            list.back().end = chain;
        return;
    }
    if (suppress)
        list.push_back(PragmaRegion{chain, LocationChain()});
}
