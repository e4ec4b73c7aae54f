/*
 * Reads and writes integer lists. parseNumberRanges walks the text one item at a time, each item
 * starting with a run of digits, and passes every "a-b" item to appendRange, which orders the
 * ends, caps the count and appends each value. readNumberRanges feeds it a single stream word.
 * integerListText folds runs of consecutive values back into "a-b" form.
 */
#include "config/options/NumberRanges.h"

#include "core/NumberText.h"

#include <cstdint>
#include <iostream>

namespace {
const char* const kDigits = "0123456789";

void appendRange(int low, int high, std::vector<int>& values)
{
    if (low > high) std::swap(low, high);
    // 64-bit differences: the ends may be INT_MIN and INT_MAX.
    if (static_cast<std::int64_t>(high) - low > maxNumberRangeValues) {
        // Keeps exactly maxNumberRangeValues values. For example, 1-30000 has a difference of
        // 29999, which is over 20000, so it is cut to 1-20000.
        const int cut = low + (maxNumberRangeValues - 1);
        std::cerr << "\n\nWARNING: configured number range " << low << "-" << high << " " << "is too large.\n"
                  << "WARNING: Will truncate range to " << low << "-" << cut << ".\n\n"
                  << std::endl;
        high = cut;
    }
    // Count the values instead of comparing a counter with high, so that a
    // range ending at the largest integer stops.
    const std::int64_t count = static_cast<std::int64_t>(high) - low + 1;
    values.reserve(values.size() + static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back(static_cast<int>(low + i));
}
} // namespace

void parseNumberRanges(const std::string& input, std::vector<int>& values)
{
    std::string text = input;
    while (!text.empty()) {
        // p is the first character that is not a digit. Only a '-' there makes the item a range;
        // any other character ends a single value.
        std::string::size_type p = text.find_first_not_of(kDigits);
        if (p != std::string::npos && text[p] == '-') {
            const int low = stringToInt(text.substr(0, p));
            std::string::size_type end = text.find_first_not_of(kDigits, p + 1);
            const int high = stringToInt(text.substr(p + 1, end == std::string::npos ? std::string::npos : end - p - 1));
            appendRange(low, high, values);
            // When no separator follows the range, end is npos and erase(0, npos) empties the
            // text, which ends the loop.
            text.erase(0, end);
        } else {
            // p == 0 means the item is empty because the text starts with a separator, so 0 is
            // appended. When p is npos, substr takes the rest of the text.
            values.push_back(p == 0 ? 0 : stringToInt(text.substr(0, p)));
            text.erase(0, p);
        }
        if (text.empty()) break;
        // Drops exactly one separator character. Two adjacent separators therefore leave an empty
        // item, so "1,,2" yields 1, then 0, then the value of "2".
        text.erase(0, 1); // the separator
    }
}

std::istream& readNumberRanges(std::istream& stream, std::vector<int>& values)
{
    std::string word;
    stream >> word;
    if (!word.empty()) parseNumberRanges(word, values);
    return stream;
}

std::string integerListText(const std::vector<int>& values)
{
    std::string text;
    std::size_t i = 0;
    while (i < values.size()) {
        std::size_t last = i;
        // The comparison is made in 64 bits so that adding 1 to INT_MAX cannot overflow.
        while (last + 1 < values.size() && static_cast<std::int64_t>(values[last + 1]) == static_cast<std::int64_t>(values[last]) + 1)
            ++last;
        if (!text.empty()) text += ' ';
        text += intToString(values[i]);
        // For example, {3, 4, 5, 9} gives "3-5" and then " 9", so the text is "3-5 9". Only
        // ascending steps of 1 join a run, so {5, 4} stays "5 4".
        if (last != i) text += "-" + intToString(values[last]);
        i = last + 1;
    }
    return text;
}
