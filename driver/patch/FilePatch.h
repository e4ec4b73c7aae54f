#pragma once

#include "core/U_Ref.h"
#include "driver/patch/PatchRange.h"

#include <set>
#include <string>

// The line patch of one file: which lines of its old version were removed or
// replaced, and where the unchanged lines after each change now lie.
class FilePatch : public U_Ref
{
public:
    // A patch of the named file without ranges (every line maps to itself).
    explicit FilePatch(const std::string& name);
    ~FilePatch() override;

    // A copy of the file name.
    std::string fileName() const;

    // Inserts the range {first, last, newStart}; when a range with the same
    // first and last is there already, it is kept unchanged.
    void addRange(int first, int last, int newStart);

    // Record one change command of the normal diff notation as ranges.
    // A single number N on either side stands for the range {N, N}.
    // Add "L a R1,R2": {L+1, L+1, R2+1}.
    void applyAdd(int left, LineRange right);
    void applyAdd(int left, int right);
    // Remove "L1,L2 d R": {L1, L2, -1}, then {L2+1, L2+1, R+1}.
    void applyRemove(LineRange left, int right);
    void applyRemove(int left, int right);
    // Change "L1,L2 c R1,R2": {L1, L2, -1}, then {L2+1, L2+1, R2+1}.
    void applyChange(LineRange left, LineRange right);
    void applyChange(LineRange left, int right);
    void applyChange(int left, LineRange right);
    void applyChange(int left, int right);

    // The new number of an old line, or -1 when the line was removed or
    // replaced. Never fails.
    int mapLine(int oldLine) const;

    // The recorded ranges, in range order.
    const std::set<PatchRange>& ranges() const { return m_ranges; }

private:
    std::string m_name;
    std::set<PatchRange> m_ranges;
};
