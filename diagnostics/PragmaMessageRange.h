#pragma once
// Inclusive ranges of message numbers and the arithmetic the pragma table
// needs to cut them apart. Every bound is computed without leaving the
// range of int, so numbers at INT_MIN and INT_MAX split like any other.

#include <vector>

struct PragmaMessageRange {
    int first;
    int last;
};

// The parts of [first, last] that none of `covered` touches, in ascending
// order; covered ranges may overlap each other, stick out of [first, last]
// or be empty (last < first). An empty [first, last] gives no part.
std::vector<PragmaMessageRange> uncoveredParts(int first, int last,
                                               std::vector<PragmaMessageRange> covered);

// [first, last] without `message`: the parts [first, message - 1] and
// [message + 1, last], each only when it is not empty.
std::vector<PragmaMessageRange> rangeWithout(int first, int last, int message);
