// Fuzz target for the line-patch parser and its mapping queries: the input
// is the text of a patch ("File: " lines and normal diff commands). Checked:
// no crash; every file named gets a line patch; its ranges are ordered and
// unique; and mapLine, asked for lines around every range, at the ends of the
// int range and a few fixed ones, answers as a plain step-by-step reading of
// the mapping rules over the list of ranges does.

#include "FuzzSupport.h"

#include "driver/patch/FilePatch.h"
#include "driver/patch/Patch.h"
#include "driver/patch/PatchParser.h"

#include <climits>
#include <cstdint>
#include <sstream>
#include <vector>

using fuzzsupport::require;

namespace {

int wrap(std::int64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

bool lies(int line, const PatchRange& range)
{
    return line == range.from || line == range.to || (range.from < line && line < range.to);
}

int inside(int line, const PatchRange& range)
{
    return range.newStart == -1 ? -1 : wrap(std::int64_t(line) + range.newStart - range.from);
}

// The mapping rules, step by step, over the ranges in order.
int modelMapLine(const std::vector<PatchRange>& ranges, int line)
{
    if (ranges.empty()) return line;
    std::size_t next = 0;
    while (next < ranges.size() && (ranges[next].from < line || (ranges[next].from == line && ranges[next].to < 0)))
        ++next;
    if (next < ranges.size() && lies(line, ranges[next])) return inside(line, ranges[next]);
    if (next == 0) return line;
    const PatchRange& previous = ranges[next - 1];
    if (lies(line, previous)) return inside(line, previous);
    return wrap(std::int64_t(line) + previous.newStart - previous.to);
}

// The names of the "File: " lines, cut of trailing blanks.
std::vector<std::string> fileNames(const std::string& text)
{
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() <= 6 || line.compare(0, 6, "File: ") != 0) continue;
        std::string name = line.substr(6);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        names.push_back(name);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    U_RefPtr<Patch> patch;
    parsePatch(in, patch);

    const std::vector<std::string> names = fileNames(text);
    require(patch.isSet() == !names.empty(), "a Patch exactly when a file is named");
    for (const std::string& name : names) {
        U_RefPtr<FilePatch> filePatch = patch->filePatch(name);
        require(filePatch.isSet(), "every named file has a line patch");
        const std::vector<PatchRange> ranges(filePatch->ranges().begin(), filePatch->ranges().end());
        std::vector<int> lines = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 2, 3, 1000, INT_MAX - 1, INT_MAX};
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i > 0)
                require(ranges[i - 1].from < ranges[i].from
                            || (ranges[i - 1].from == ranges[i].from && ranges[i - 1].to < ranges[i].to),
                        "ranges ordered and unique");
            if (lines.size() > 1000) continue;
            for (int edge : {ranges[i].from, ranges[i].to})
                for (int delta : {-1, 0, 1}) lines.push_back(wrap(std::int64_t(edge) + delta));
        }
        for (int line : lines) require(filePatch->mapLine(line) == modelMapLine(ranges, line), "mapLine");
    }
    return 0;
}
