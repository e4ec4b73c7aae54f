#pragma once

// Reading steps shared by the JIS converters and the public operations on
// a plain Source. In is any type with get() and unget(c) (SourceReader, or
// SourceInput below); unget of the end marker must do nothing.

#include <cstdint>

#include "encoding/JisArithmetic.h"
#include "encoding/Sources.h"

// get/unget over a Source, with the end marker never pushed back.
struct SourceInput {
    Source& source;
    std::uint32_t get() { return source.Get(); }
    void unget(std::uint32_t c)
    {
        if (c != endOfSource)
            source.unget(c);
    }
};

namespace jisinput {

constexpr std::uint32_t esc = 27;

inline bool inRange(std::uint32_t c, std::uint32_t low, std::uint32_t high)
{
    return c >= low && c <= high;
}

// Whether a half-width katakana byte takes the sound mark mark.
inline bool combinesWith(std::uint32_t kana, std::uint32_t mark)
{
    if (mark == 0xDE)
        return inRange(kana, 0xB6, 0xC4) || inRange(kana, 0xCA, 0xCE) || kana == 0xB3;
    if (mark == 0xDF)
        return inRange(kana, 0xCA, 0xCE);
    return false;
}

template <class In>
int readDesignation(In& in)
{
    std::uint32_t y = in.get();
    if (y == '(')
        y = in.get();
    // A control byte (line end, another ESC) cannot belong to the sequence:
    // leave it to be read as text, so that a cut sequence loses no line end.
    if (y < 0x21) {
        in.unget(y);
        return 0;
    }
    switch (y) {
    case 'B':  // JIS X 0208-1983
    case '@':  // JIS C 6226-1978, written by the old-JIS kind
    case 'O':  // JIS X 0213 plane 1
    case 'Q':  // JIS X 0213:2004 plane 1
        return 1;
    case 'P':  // JIS X 0213 plane 2
        return 2;
    default:
        return 0;
    }
}

template <class In>
int readEscape(In& in)
{
    const std::uint32_t x = in.get();
    switch (x) {
    case '$':
        return readDesignation(in);
    case '(': {
        // The one-byte set: any of them means mode 0.
        const std::uint32_t set = in.get();
        if (set < 0x21)
            in.unget(set);  // a control byte is text, as above
        return 0;
    }
    case 'K':  // NEC kanji in
        return 1;
    default:
        // A control byte (line end, another ESC) cannot belong to the
        // sequence: leave it to be read as text.
        if (x < 0x21)
            in.unget(x);
        return 0;
    }
}

template <class In>
void halfWidthToFullWidth(In& in, std::uint32_t& first, std::uint32_t& second, int form)
{
    int mark = 0;  // 0 none, 1 voiced, 2 semi-voiced
    if (form == halfWidthFromSjis) {
        const std::uint32_t n = in.get();
        if (combinesWith(first, n))
            mark = n == 0xDE ? 1 : 2;
        else
            in.unget(n);
    } else if (form == halfWidthFromEuc) {
        const std::uint32_t n = in.get();
        if (n == 0x8E) {
            const std::uint32_t m = in.get();
            if (combinesWith(first, m)) {
                mark = m == 0xDE ? 1 : 2;
            } else {
                in.unget(m);
                in.unget(n);
            }
        } else {
            in.unget(n);
        }
    }
    const std::uint32_t kana = first;
    halfWidthKanaToSjis(kana, first, second);
    if (mark == 1) {
        if (first == 0x83 && second == 0x45)
            second = 0x94;  // ウ with the voiced mark is ヴ
        else if (inRange(second, 0x4A, 0x67) || inRange(second, 0x6E, 0x7A))
            ++second;
    } else if (mark == 2) {
        if (inRange(second, 0x6E, 0x7A))
            second += 2;
    }
}

}  // namespace jisinput
