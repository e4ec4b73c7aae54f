#include "diagnostics/LocationCompare.h"

#include <cstdint>
#include <functional>
#include <string>

namespace {

int compareSigned(std::uint32_t a, std::uint32_t b)
{
    const auto sa = static_cast<std::int32_t>(a);
    const auto sb = static_cast<std::int32_t>(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

// Line, then column, as signed values.
int compareLineAndColumn(const U_LocationData& a, const U_LocationData& b)
{
    const int byLine = compareSigned(a.line(), b.line());
    return byLine != 0 ? byLine : compareSigned(a.column(), b.column());
}

const U_StoredString* fileEntry(const U_LocationData& location)
{
    return location.filename().fullPathString().entry();
}

// An empty handle orders before every location; two empty handles are equal.
// Returns true when it decided, with the result in `order`.
bool compareEmpty(const U_LocationHandle& a, const U_LocationHandle& b, int& order)
{
    if (a.isSet() && b.isSet()) return false;
    order = a.isSet() ? 1 : (b.isSet() ? -1 : 0);
    return true;
}

} // namespace

bool sameLocationObject(const U_LocationHandle& a, const U_LocationHandle& b)
{
    return a.get() == b.get();
}

bool sameLocationFile(const U_LocationHandle& a, const U_LocationHandle& b)
{
    if (a.get() == b.get()) return true;
    if (!a.isSet() || !b.isSet()) return false;
    return fileEntry(*a) == fileEntry(*b);
}

int compareLocationKeys(const U_LocationHandle& a, const U_LocationHandle& b)
{
    int order = 0;
    if (compareEmpty(a, b, order)) return order;
    const U_StoredString* fileA = fileEntry(*a);
    const U_StoredString* fileB = fileEntry(*b);
    if (fileA != fileB) return std::less<const U_StoredString*>()(fileA, fileB) ? -1 : 1;
    return compareLineAndColumn(*a, *b);
}

bool sameLocation(const U_LocationHandle& a, const U_LocationHandle& b)
{
    return sameLocationObject(a, b) || compareLocationKeys(a, b) == 0;
}

int compareLocations(const U_LocationHandle& a, const U_LocationHandle& b)
{
    int order = 0;
    if (compareEmpty(a, b, order)) return order;
    const U_StoredString* fileA = fileEntry(*a);
    const U_StoredString* fileB = fileEntry(*b);
    if (fileA == fileB) return compareLineAndColumn(*a, *b);
    // A location whose file was never named (empty handle) orders first.
    if (!fileA || !fileB) return fileA ? 1 : -1;
    // The texts compare as unsigned char, a proper prefix first.
    // Distinct entries never hold equal texts, so this is never 0.
    return fileA->view().compare(fileB->view()) < 0 ? -1 : 1;
}
