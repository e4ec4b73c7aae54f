#pragma once
// Comparisons of locations. They look at the file (the full path's entry in
// the file-name store), the line and the column only, never at the path as
// named, the HL location or any other context. Lines and columns compare as
// signed 32-bit values.
//
// An empty handle (no location) is accepted everywhere here: it equals only
// another empty handle and orders before every location.

#include "diagnostics/U_LocationData.h"

// The two handles hold the same object (two empty handles included).
bool sameLocationObject(const U_LocationHandle& a, const U_LocationHandle& b);

// Same object, or both set and in the same file.
bool sameLocationFile(const U_LocationHandle& a, const U_LocationHandle& b);

// -1, 0 or 1: by file (an arbitrary order, fixed for the run), then line,
// then column.
int compareLocationKeys(const U_LocationHandle& a, const U_LocationHandle& b);

// Same object, or the same file, line and column.
bool sameLocation(const U_LocationHandle& a, const U_LocationHandle& b);

// -1, 0 or 1: within one file by line, then column; between files by the
// stored full-path texts as unsigned bytes, a proper prefix first (so the
// order is case-sensitive and two different files never compare 0).
int compareLocations(const U_LocationHandle& a, const U_LocationHandle& b);
