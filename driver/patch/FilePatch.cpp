#include "driver/patch/FilePatch.h"

#include <cstdint>
#include <iterator>

namespace {

// Line arithmetic wraps around like 32-bit two's complement instead of
// overflowing: line numbers come from outside (the diff tool's output), and a
// number near the largest int must give some result, never undefined
// behaviour.
int wrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int wrapSub(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

bool lies(int line, const PatchRange& range)
{
    return line == range.from || line == range.to || (range.from < line && line < range.to);
}

// The new number of a line that lies in the range.
int mapInside(int line, const PatchRange& range)
{
    if (range.newStart == -1)
        return -1;
    return wrapAdd(line, wrapSub(range.newStart, range.from));
}

} // namespace

FilePatch::FilePatch(const std::string& name)
    : m_name(name)
{
}

FilePatch::~FilePatch() = default;

std::string FilePatch::fileName() const
{
    return m_name;
}

void FilePatch::addRange(int first, int last, int newStart)
{
    m_ranges.insert(PatchRange{first, last, newStart});
}

void FilePatch::applyAdd(int left, LineRange right)
{
    const int next = wrapAdd(left, 1);
    addRange(next, next, wrapAdd(right.last, 1));
}

void FilePatch::applyAdd(int left, int right)
{
    applyAdd(left, LineRange{right, right});
}

void FilePatch::applyRemove(LineRange left, int right)
{
    addRange(left.first, left.last, -1);
    const int next = wrapAdd(left.last, 1);
    addRange(next, next, wrapAdd(right, 1));
}

void FilePatch::applyRemove(int left, int right)
{
    applyRemove(LineRange{left, left}, right);
}

void FilePatch::applyChange(LineRange left, LineRange right)
{
    addRange(left.first, left.last, -1);
    const int next = wrapAdd(left.last, 1);
    addRange(next, next, wrapAdd(right.last, 1));
}

void FilePatch::applyChange(LineRange left, int right)
{
    applyChange(left, LineRange{right, right});
}

void FilePatch::applyChange(int left, LineRange right)
{
    applyChange(LineRange{left, left}, right);
}

void FilePatch::applyChange(int left, int right)
{
    applyChange(LineRange{left, left}, LineRange{right, right});
}

int FilePatch::mapLine(int oldLine) const
{
    if (m_ranges.empty())
        return oldLine;

    // The first range that does not come before (oldLine, 0).
    const auto next = m_ranges.lower_bound(PatchRange{oldLine, 0, 0});
    if (next != m_ranges.end() && lies(oldLine, *next))
        return mapInside(oldLine, *next);
    if (next == m_ranges.begin())
        return oldLine;

    // The range just before: a change that oldLine is part of, or the
    // single-line range that the last change before oldLine recorded for the
    // first unchanged line after it.
    const PatchRange& previous = *std::prev(next);
    if (lies(oldLine, previous))
        return mapInside(oldLine, previous);
    return wrapAdd(oldLine, wrapSub(previous.newStart, previous.to));
}
