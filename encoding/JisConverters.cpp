#include "encoding/JisConverters.h"

#include "encoding/DestinationWriter.h"
#include "encoding/JisInput.h"
#include "encoding/SourceReader.h"

using jisinput::esc;
using jisinput::inRange;

namespace {

bool isSjisLead(std::uint32_t c)
{
    return inRange(c, 0x81, 0x9F) || inRange(c, 0xE0, 0xEF);
}

// A Shift_JIS trail byte. 0x7F is none: the arithmetic would map it onto
// the same cell as 0x7E.
bool isSjisTrail(std::uint32_t c)
{
    return inRange(c, 0x40, 0xFC) && c != 0x7F;
}

bool isEucByte(std::uint32_t c)
{
    return inRange(c, 0xA1, 0xFE);
}

bool isJisByte(std::uint32_t c)
{
    return inRange(c, 0x21, 0x7E);
}

bool isLineEnd(std::uint32_t c)
{
    return c == '\n' || c == '\r';
}

// One character of EUC input, read from its first byte. A lead byte that is
// not followed by what it needs is a plain byte; the bytes after it are
// left unread, so that line ends and escapes survive.
struct EucUnit {
    enum Kind { Byte, Plane1, Katakana, Plane2 } kind;
    std::uint32_t first;   // the byte, the 7-bit row, or the katakana byte
    std::uint32_t second;  // the 7-bit cell of a two-byte character
};

EucUnit readEucUnit(SourceReader& in, std::uint32_t c)
{
    if (isEucByte(c)) {
        const std::uint32_t t = in.get();
        if (isEucByte(t))
            return {EucUnit::Plane1, c & 0x7F, t & 0x7F};
        in.unget(t);
    } else if (c == 0x8E) {
        const std::uint32_t t = in.get();
        if (inRange(t, 0xA1, 0xDF))
            return {EucUnit::Katakana, t, 0};
        in.unget(t);
    } else if (c == 0x8F) {
        const std::uint32_t t1 = in.get();
        const std::uint32_t t2 = isEucByte(t1) ? in.get() : endOfSource;
        if (isEucByte(t1) && isEucByte(t2))
            return {EucUnit::Plane2, t1 & 0x7F, t2 & 0x7F};
        in.unget(t2);
        in.unget(t1);
    }
    return {EucUnit::Byte, c, 0};
}

// One character of Shift_JIS input, read from its first byte, with the same
// rule for a lead byte without its trail byte.
struct SjisUnit {
    enum Kind { Byte, Pair, Katakana, Unmapped } kind;
    std::uint32_t first;   // the byte, the lead byte or the katakana byte
    std::uint32_t second;  // the trail byte of a pair
};

SjisUnit readSjisUnit(SourceReader& in, std::uint32_t c)
{
    if (isSjisLead(c)) {
        const std::uint32_t t = in.get();
        if (isSjisTrail(t))
            return {SjisUnit::Pair, c, t};
        in.unget(t);
    } else if (inRange(c, 0xA1, 0xDF)) {
        return {SjisUnit::Katakana, c, 0};
    } else if (inRange(c, 0xF0, 0xFC)) {
        // A user-defined lead byte: its character has no mapping. A byte
        // after it that is no trail byte stays text.
        const std::uint32_t t = in.get();
        if (!isSjisTrail(t))
            in.unget(t);
        return {SjisUnit::Unmapped, c, 0};
    }
    return {SjisUnit::Byte, c, 0};
}

// Writes the Shift_JIS pair of a JIS row/cell pair, or '?' for a character
// that Shift_JIS cannot hold (the arithmetic would give bytes out of range).
void putSjisPair(DestinationWriter& out, int plane, std::uint32_t first, std::uint32_t second)
{
    if (!jisRowHasSjisForm(plane, first) || !isJisByte(second)) {
        out.put('?');
        return;
    }
    jisPairToSjis(plane, first, second);
    out.put(first, second);
}

// The mode of a JIS writer and the escape sequences that switch it.
class JisModeWriter {
public:
    JisModeWriter(DestinationWriter& out, const JisEscapeTable& table) : m_out(out), m_table(table) {}

    void switchTo(int mode)
    {
        if (mode == m_mode)
            return;
        m_mode = mode;
        m_out.put(esc);
        m_out.putText(m_table.sequences[mode]);
    }
    int mode() const { return m_mode; }

private:
    DestinationWriter& m_out;
    const JisEscapeTable& m_table;
    int m_mode = 0;
};

}  // namespace

void writeJisEscape(Destination& destination, const JisEscapeTable& table, int mode)
{
    destination.put(esc);
    destination.putString(CowString(table.sequences[mode]));
}

void convertSjisToEuc(Source& source, Destination& destination)
{
    SourceReader in(source);
    DestinationWriter out(destination);
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        SjisUnit u = readSjisUnit(in, c);
        switch (u.kind) {
        case SjisUnit::Pair:
            if (sjisPairToJis(u.first, u.second) == 2)
                out.put(0x8F);
            out.put(u.first | 0x80, u.second | 0x80);
            break;
        case SjisUnit::Katakana:
            out.put(0x8E, u.first);
            break;
        case SjisUnit::Unmapped:
            out.put('?');
            break;
        case SjisUnit::Byte:
            out.put(u.first);
            break;
        }
    }
    out.flush();
}

void convertEucToSjis(Source& source, Destination& destination)
{
    SourceReader in(source);
    DestinationWriter out(destination);
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        EucUnit u = readEucUnit(in, c);
        switch (u.kind) {
        case EucUnit::Plane1:
        case EucUnit::Plane2:
            putSjisPair(out, u.kind == EucUnit::Plane1 ? 1 : 2, u.first, u.second);
            break;
        case EucUnit::Katakana:
        case EucUnit::Byte:
            out.put(u.first);
            break;
        }
    }
    out.flush();
}

void convertJisToEuc(Source& source, Destination& destination)
{
    SourceReader in(source);
    DestinationWriter out(destination);
    int mode = 0;
    bool shiftOut = false;
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        if (c == esc) {
            mode = jisinput::readEscape(in);
        } else if (isLineEnd(c)) {
            mode = 0;
            out.put(c);
        } else if (c == 0x0E) {
            shiftOut = true;
        } else if (c == 0x0F && shiftOut) {
            shiftOut = false;
        } else if (mode != 0) {
            if (shiftOut || inRange(c, 0xA1, 0xDF)) {
                // A katakana byte, also in two-byte mode; never behind 0x8F.
                if (inRange(c | 0x80, 0xA1, 0xDF))
                    out.put(0x8E, c | 0x80);
                else
                    out.put(c);
            } else if (isJisByte(c)) {
                const std::uint32_t t = in.get();
                if (isJisByte(t)) {
                    if (mode == 2)
                        out.put(0x8F);
                    out.put(c | 0x80, t | 0x80);
                } else {
                    // A line end, an escape or the end cut the character.
                    out.put(c);
                    in.unget(t);
                }
            } else {
                out.put(c);
            }
        } else if (shiftOut && inRange(c, 0x21, 0x5F)) {
            out.put(0x8E, c | 0x80);
        } else {
            out.put(c);
        }
    }
    out.flush();
}

void convertJisToSjis(Source& source, Destination& destination)
{
    SourceReader in(source);
    DestinationWriter out(destination);
    int mode = 0;
    bool shiftOut = false;
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        if (c == esc) {
            mode = jisinput::readEscape(in);
            continue;
        }
        if (isLineEnd(c)) {
            mode = 0;
            out.put(c);
            continue;
        }
        if (!shiftOut) {
            if (c == 0x0E)
                shiftOut = true;
        } else if (c == 0x0F) {
            shiftOut = false;
        } else if (inRange(c, 0x21, 0x5F)) {
            c |= 0x80;
        }
        if (mode != 0 && isJisByte(c)) {
            std::uint32_t t = in.get();
            if (isJisByte(t)) {
                putSjisPair(out, mode, c, t);
            } else {
                out.put(c);
                in.unget(t);
            }
        } else {
            // One-byte mode, a shifted-out katakana byte, the shift bytes.
            out.put(c);
        }
    }
    out.flush();
}

void convertJisToJis(Source& source, Destination& destination, EncodingKind target)
{
    const JisEscapeTable* table = jisEscapeTableOf(target);
    if (!table)
        return;
    SourceReader in(source);
    DestinationWriter out(destination);
    JisModeWriter modes(out, *table);
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        if (c == esc) {
            modes.switchTo(jisinput::readEscape(in));
        } else if (isLineEnd(c)) {
            modes.switchTo(0);
            out.put(c);
        } else if (modes.mode() != 0 && isJisByte(c)) {
            const std::uint32_t t = in.get();
            if (isJisByte(t)) {
                out.put(c, t);
            } else {
                out.put(c);
                in.unget(t);
            }
        } else {
            out.put(c);
        }
    }
    modes.switchTo(0);
    out.flush();
}

void convertEucToJis(Source& source, Destination& destination, EncodingKind target)
{
    const JisEscapeTable* table = jisEscapeTableOf(target);
    if (!table)
        return;
    SourceReader in(source);
    DestinationWriter out(destination);
    // The mode is the plane written last (0 one-byte, 1, 2), so that plane 1
    // and plane 2 characters each get their own designation.
    JisModeWriter modes(out, *table);
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        EucUnit u = readEucUnit(in, c);
        switch (u.kind) {
        case EucUnit::Plane1:
        case EucUnit::Plane2:
            modes.switchTo(u.kind == EucUnit::Plane1 ? 1 : 2);
            out.put(u.first, u.second);
            break;
        case EucUnit::Katakana:
            jisinput::halfWidthToFullWidth(in, u.first, u.second, halfWidthFromEuc);
            modes.switchTo(sjisPairToJis(u.first, u.second));
            out.put(u.first, u.second);
            break;
        case EucUnit::Byte:
            modes.switchTo(0);  // also a byte that is no character: one-byte
            out.put(u.first);
            break;
        }
    }
    modes.switchTo(0);
    out.flush();
}

void convertSjisToJis(Source& source, Destination& destination, EncodingKind target)
{
    const JisEscapeTable* table = jisEscapeTableOf(target);
    if (!table)
        return;
    SourceReader in(source);
    DestinationWriter out(destination);
    JisModeWriter modes(out, *table);
    for (std::uint32_t c = in.get(); c != endOfSource; c = in.get()) {
        SjisUnit u = readSjisUnit(in, c);
        switch (u.kind) {
        case SjisUnit::Pair:
            modes.switchTo(sjisPairToJis(u.first, u.second));
            out.put(u.first, u.second);
            break;
        case SjisUnit::Katakana:
            jisinput::halfWidthToFullWidth(in, u.first, u.second, halfWidthFromSjis);
            modes.switchTo(sjisPairToJis(u.first, u.second));
            out.put(u.first, u.second);
            break;
        case SjisUnit::Unmapped:
        case SjisUnit::Byte:
            // '?' is a one-byte character: in two-byte mode it would pair
            // with the byte after it.
            modes.switchTo(0);
            out.put(u.kind == SjisUnit::Unmapped ? '?' : u.first);
            break;
        }
    }
    modes.switchTo(0);
    out.flush();
}
