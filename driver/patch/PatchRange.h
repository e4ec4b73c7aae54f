#pragma once

// One range of old lines of a line patch: the old lines from..to and the new
// number of old line `from`, or -1 when the lines were removed.
// Ranges are ordered by from, then by to; newStart takes no part in the order,
// so two ranges with equal from and to count as the same range.
struct PatchRange
{
    int from;
    int to;
    int newStart;

    bool operator<(const PatchRange& other) const
    {
        return from < other.from || (from == other.from && to < other.to);
    }
};

// One side of a change command: the lines first..last. A side written as a
// single number N stands for {N, N}.
struct LineRange
{
    int first;
    int last;
};
