#pragma once

// Names for the cases of value-parameterised tests (the fourth argument of
// INSTANTIATE_TEST_SUITE_P). Without one, a case is named by its bare
// index, and CTest's test discovery adds the printed value, which for a
// struct is its raw bytes, pointers included: a name that changes from run
// to run and that `ctest -R` cannot find. These names hold only what
// GoogleTest allows (ASCII letters, digits and '_') and are the same in
// every run.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace test_names {

// `text` as a name: ASCII letters and digits kept, each byte of 0x80 and
// above written as "x" and its hex digits, each run of other bytes as one
// '_', none at either end; cut to `limit` bytes. "lead F0-FC becomes ?" is
// "lead_F0_FC_becomes"; "-\xc4" is "xC4"; a text with nothing left is
// "empty".
inline std::string asName(const std::string& text, std::size_t limit = 64)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string name;
    bool gap = false;
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z');
        if (!alnum && byte < 0x80) {
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        if (alnum) {
            name += ch;
        } else {
            name += 'x';
            name += digits[byte >> 4];
            name += digits[byte & 15];
        }
    }
    if (name.size() > limit) name.resize(limit);
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? "empty" : name;
}

// The name of the case at `index` of a table whose cases may read alike
// once cut down to a name ("1,,2" and "1, 2"): its index, then `text` as
// asName gives it ("4_1_2").
inline std::string numbered(std::size_t index, const std::string& text)
{
    return std::to_string(index) + "_" + asName(text);
}

} // namespace test_names
