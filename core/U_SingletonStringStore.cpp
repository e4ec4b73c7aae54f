#include "core/U_SingletonStringStore.h"

#include "core/U_Hash.h"

#include <cstdint>
#include <cstring>

namespace {
unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
} // namespace

int compareFilenames(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const char* pa = a.data();
    const char* pb = b.data();
    const std::size_t size = a.size();
    std::size_t i = 0;
    for (;;) {
        // Names in one store share long directory prefixes: identical bytes
        // are skipped eight at a time and folded only where they differ.
        while (i + 8 <= size) {
            std::uint64_t wa, wb;
            std::memcpy(&wa, pa + i, 8);
            std::memcpy(&wb, pb + i, 8);
            if (wa != wb) break;
            i += 8;
        }
        while (i < size && pa[i] == pb[i]) ++i;
        if (i == size) return 0;
        const unsigned char ca = lowerAscii(static_cast<unsigned char>(pa[i]));
        const unsigned char cb = lowerAscii(static_cast<unsigned char>(pb[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
    }
}

std::uint64_t FilenameStringHash::operator()(std::string_view text) const
{
    // FNV-1a over the folded bytes.
    U_Fnv1a hash;
    for (const char c : text) hash.add(lowerAscii(static_cast<unsigned char>(c)));
    return hash.value();
}

std::ostream& operator<<(std::ostream& out, const U_FilenameString& name)
{
    if (name.isSet()) out << name.c_str();
    return out;
}
