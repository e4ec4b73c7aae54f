/*
 * Chooses how to carry a source's bytes into another encoding. Each kind is mapped to a group.
 * Unknown groups, and pairs that need no conversion, fall back to a block copy. All other pairs go
 * to one of the JIS converters. JIS is the only group that is converted within itself, and the
 * target kind is passed along.
 */
#include "encoding/TranslateEncoding.h"

#include <iostream>
#include <memory>

#include "encoding/JisConverters.h"

namespace {

// The four groups of the dispatch; -1 for kinds that no converter takes.
enum Group { groupNone, groupEuc, groupSjis, groupJis };

// The switch works on the integer, so out-of-range values cast into the enum also give -1.
int groupOf(EncodingKind kind)
{
    switch (static_cast<std::int32_t>(kind)) {
    case eceNone: return groupNone;
    case eceEUC: return groupEuc;
    case eceSJIS: return groupSjis;
    case eceOldJIS:
    case eceNewJIS:
    case eceNECJIS: return groupJis;
    default: return -1;
    }
}

}  // namespace

void copyCharacters(Source& source, Destination& destination)
{
    // Uses a 64 KiB heap buffer. The loop ends on the first read that returns 0, so a source must
    // return 0 only at its end.
    constexpr std::size_t blockSize = 64 * 1024;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[blockSize]);
    for (;;) {
        const std::size_t n = source.read(buffer.get(), blockSize);
        if (n == 0)
            break;
        destination.write(buffer.get(), n);
    }
}

void translateEncoding(Source& source, Destination& destination, EncodingKind from, EncodingKind to)
{
    const int fromGroup = groupOf(from);
    const int toGroup = groupOf(to);
    if (fromGroup < 0 || toGroup < 0) {
        std::cout << "Translation for invalid encodings: " << encodingName(from) << " to " << encodingName(to)
                  << ", performing binary copy." << std::endl;
        copyCharacters(source, destination);
        return;
    }
    // Example: eceNewJIS to eceOldJIS still reaches convertJisToJis, while EUC to EUC, or any pair
    // involving eceNone, is a plain copy.
    if (fromGroup == groupNone || toGroup == groupNone || (fromGroup == toGroup && fromGroup != groupJis)) {
        copyCharacters(source, destination);
        return;
    }
    switch (toGroup) {
    case groupEuc:
        if (fromGroup == groupSjis)
            convertSjisToEuc(source, destination);
        else
            convertJisToEuc(source, destination);
        return;
    case groupSjis:
        if (fromGroup == groupEuc)
            convertEucToSjis(source, destination);
        else
            convertJisToSjis(source, destination);
        return;
    default:  // JIS
        if (fromGroup == groupEuc)
            convertEucToJis(source, destination, to);
        else if (fromGroup == groupSjis)
            convertSjisToJis(source, destination, to);
        else
            convertJisToJis(source, destination, to);
        return;
    }
}
