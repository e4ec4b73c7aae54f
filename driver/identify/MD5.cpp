#include "driver/identify/MD5.h"

#include <QIODevice>

#include <cstring>
#include <iostream>
#include <memory>

namespace {

// The sources are read in pieces of this size while the digest is open. The
// digest does not depend on the piece size; large pieces keep the per-read
// overhead negligible next to the block transform.
constexpr std::size_t kReadPiece = 128 * 1024;

// While the digest is finalized, sources are read in pieces of this size and
// every piece draws one misuse message.
constexpr std::size_t kMisusePiece = 1024;

const unsigned char kPadding[64] = {0x80};

// The read piece, left uninitialised (a typical source file fills a small
// part of it, and clearing all of it for every file cost more than the
// digest) and kept for the thread: a run digests thousands of files, and a
// fresh piece for each cost the allocator more than reading the file.
template <class Byte>
Byte* readBuffer()
{
    thread_local const std::unique_ptr<unsigned char[]> piece(new unsigned char[kReadPiece]);
    return reinterpret_cast<Byte*>(piece.get());
}

inline std::uint32_t rotl(std::uint32_t x, int s)
{
    return (x << s) | (x >> (32 - s));
}

// The auxiliary functions F, H and I of RFC 1321 (F written as a bit
// selection, with the same values); G is inlined in MD5_STEP_G.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// One step: the message word and constant are added first, since they do not
// wait for the previous step's result.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += (x) + (t);                      \
    a += f(b, c, d);                     \
    a = rotl(a, s) + b

// A round-2 step with G(b, c, d) = (b & d) | (c & ~d) split into its two
// disjoint halves, added one by one: the half that does not use b can be
// computed before the previous step ends.
#define MD5_STEP_G(a, b, c, d, x, t, s) \
    a += (x) + (t);                     \
    a += (c & ~d);                      \
    a += (b & d);                       \
    a = rotl(a, s) + b

inline std::uint32_t loadLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
           | (std::uint32_t(p[3]) << 24);
}

inline void storeLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

char* emptyText()
{
    static char empty[1] = {0};
    empty[0] = 0;
    return empty;
}

} // namespace

MD5::MD5()
{
    init();
}

MD5::MD5(QIODevice* device)
{
    init();
    update(device);
    finalize();
}

MD5::MD5(FILE* file)
{
    init();
    update(file);
    finalize();
}

MD5::MD5(std::istream& stream)
{
    init();
    update(stream);
    finalize();
}

MD5::MD5(std::ifstream& stream)
{
    init();
    update(stream);
    finalize();
}

void MD5::init()
{
    finalized = false;
    count[0] = 0;
    count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    std::memset(buffer, 0, sizeof buffer);
    std::memset(digest, 0, sizeof digest);
}

void MD5::reportFinalized()
{
    std::cerr << "MD5::update:  Can't update a finalized digest!" << std::endl;
}

void MD5::update(const unsigned char* input, unsigned int length)
{
    if (finalized) {
        reportFinalized();
        return;
    }
    addBytes(input, length);
}

void MD5::addBytes(const unsigned char* input, std::size_t length)
{
    std::size_t index = (count[0] >> 3) & 0x3f;

    const std::uint64_t bits =
        ((std::uint64_t(count[1]) << 32) | count[0]) + (std::uint64_t(length) << 3);
    count[0] = static_cast<std::uint32_t>(bits);
    count[1] = static_cast<std::uint32_t>(bits >> 32);

    if (length == 0)
        return;

    if (index != 0) {
        const std::size_t take = length < 64 - index ? length : 64 - index;
        std::memcpy(buffer + index, input, take);
        index += take;
        input += take;
        length -= take;
        if (index < 64)
            return;
        transform(buffer, 1);
    }

    const std::size_t blocks = length / 64;
    if (blocks != 0) {
        transform(input, blocks);
        input += blocks * 64;
        length -= blocks * 64;
    }
    if (length != 0)
        std::memcpy(buffer, input, length);
}

void MD5::update(QIODevice* device)
{
    if (!device)
        return;
    if (finalized) {
        char piece[kMisusePiece];
        while (device->read(piece, kMisusePiece) > 0)
            reportFinalized();
    } else {
        char* const piece = readBuffer<char>();
        for (;;) {
            const qint64 got = device->read(piece, qint64(kReadPiece));
            if (got <= 0)
                break;
            addBytes(reinterpret_cast<const unsigned char*>(piece), std::size_t(got));
        }
    }
    device->close();
}

void MD5::update(FILE* file)
{
    if (!file)
        return;
    if (finalized) {
        unsigned char piece[kMisusePiece];
        while (std::fread(piece, 1, kMisusePiece, file) > 0)
            reportFinalized();
    } else {
        unsigned char* const piece = readBuffer<unsigned char>();
        for (;;) {
            const std::size_t got = std::fread(piece, 1, kReadPiece, file);
            if (got == 0)
                break;
            addBytes(piece, got);
        }
    }
    std::fclose(file);
}

void MD5::update(std::istream& stream)
{
    if (finalized) {
        // Every read while the stream is good is one piece, even one that
        // yields no bytes.
        char piece[kMisusePiece];
        while (stream.good()) {
            stream.read(piece, kMisusePiece);
            reportFinalized();
        }
        return;
    }
    char* const piece = readBuffer<char>();
    while (stream.good()) {
        stream.read(piece, std::streamsize(kReadPiece));
        const std::streamsize got = stream.gcount();
        if (got > 0)
            addBytes(reinterpret_cast<const unsigned char*>(piece), std::size_t(got));
    }
}

void MD5::update(std::ifstream& stream)
{
    update(static_cast<std::istream&>(stream));
}

void MD5::finalize()
{
    if (finalized) {
        std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
        return;
    }

    unsigned char bits[8];
    storeLE32(bits, count[0]);
    storeLE32(bits + 4, count[1]);

    const std::size_t index = (count[0] >> 3) & 0x3f;
    const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
    addBytes(kPadding, padLength);
    addBytes(bits, 8);

    for (int i = 0; i < 4; ++i)
        storeLE32(digest + 4 * i, state[i]);

    // The buffer may hold the last bytes of the input; do not keep them.
    std::memset(buffer, 0, sizeof buffer);
    finalized = true;
}

unsigned char* MD5::raw_digest()
{
    if (!finalized) {
        std::cerr << "MD5::raw_digest:  Can't get digest if you haven't "
                  << "finalized the digest!" << std::endl;
        return reinterpret_cast<unsigned char*>(emptyText());
    }
    unsigned char* result = new unsigned char[16];
    std::memcpy(result, digest, 16);
    return result;
}

char* MD5::hex_digest()
{
    if (!finalized) {
        std::cerr << "MD5::hex_digest:  Can't get digest if you haven't "
                  << "finalized the digest!" << std::endl;
        return emptyText();
    }
    static const char hexDigits[] = "0123456789abcdef";
    char* result = new char[33];
    for (int i = 0; i < 16; ++i) {
        result[2 * i] = hexDigits[digest[i] >> 4];
        result[2 * i + 1] = hexDigits[digest[i] & 0x0f];
    }
    result[32] = 0;
    return result;
}

void MD5::transform(const unsigned char* blocks, std::size_t nblocks)
{
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];

    for (; nblocks != 0; --nblocks, blocks += 64) {
        const std::uint32_t x0 = loadLE32(blocks + 0), x1 = loadLE32(blocks + 4),
                            x2 = loadLE32(blocks + 8), x3 = loadLE32(blocks + 12),
                            x4 = loadLE32(blocks + 16), x5 = loadLE32(blocks + 20),
                            x6 = loadLE32(blocks + 24), x7 = loadLE32(blocks + 28),
                            x8 = loadLE32(blocks + 32), x9 = loadLE32(blocks + 36),
                            x10 = loadLE32(blocks + 40), x11 = loadLE32(blocks + 44),
                            x12 = loadLE32(blocks + 48), x13 = loadLE32(blocks + 52),
                            x14 = loadLE32(blocks + 56), x15 = loadLE32(blocks + 60);
        const std::uint32_t aa = a, bb = b, cc = c, dd = d;

        // Round 1
        MD5_STEP(F, a, b, c, d, x0, 0xd76aa478, 7);
        MD5_STEP(F, d, a, b, c, x1, 0xe8c7b756, 12);
        MD5_STEP(F, c, d, a, b, x2, 0x242070db, 17);
        MD5_STEP(F, b, c, d, a, x3, 0xc1bdceee, 22);
        MD5_STEP(F, a, b, c, d, x4, 0xf57c0faf, 7);
        MD5_STEP(F, d, a, b, c, x5, 0x4787c62a, 12);
        MD5_STEP(F, c, d, a, b, x6, 0xa8304613, 17);
        MD5_STEP(F, b, c, d, a, x7, 0xfd469501, 22);
        MD5_STEP(F, a, b, c, d, x8, 0x698098d8, 7);
        MD5_STEP(F, d, a, b, c, x9, 0x8b44f7af, 12);
        MD5_STEP(F, c, d, a, b, x10, 0xffff5bb1, 17);
        MD5_STEP(F, b, c, d, a, x11, 0x895cd7be, 22);
        MD5_STEP(F, a, b, c, d, x12, 0x6b901122, 7);
        MD5_STEP(F, d, a, b, c, x13, 0xfd987193, 12);
        MD5_STEP(F, c, d, a, b, x14, 0xa679438e, 17);
        MD5_STEP(F, b, c, d, a, x15, 0x49b40821, 22);

        // Round 2
        MD5_STEP_G(a, b, c, d, x1, 0xf61e2562, 5);
        MD5_STEP_G(d, a, b, c, x6, 0xc040b340, 9);
        MD5_STEP_G(c, d, a, b, x11, 0x265e5a51, 14);
        MD5_STEP_G(b, c, d, a, x0, 0xe9b6c7aa, 20);
        MD5_STEP_G(a, b, c, d, x5, 0xd62f105d, 5);
        MD5_STEP_G(d, a, b, c, x10, 0x02441453, 9);
        MD5_STEP_G(c, d, a, b, x15, 0xd8a1e681, 14);
        MD5_STEP_G(b, c, d, a, x4, 0xe7d3fbc8, 20);
        MD5_STEP_G(a, b, c, d, x9, 0x21e1cde6, 5);
        MD5_STEP_G(d, a, b, c, x14, 0xc33707d6, 9);
        MD5_STEP_G(c, d, a, b, x3, 0xf4d50d87, 14);
        MD5_STEP_G(b, c, d, a, x8, 0x455a14ed, 20);
        MD5_STEP_G(a, b, c, d, x13, 0xa9e3e905, 5);
        MD5_STEP_G(d, a, b, c, x2, 0xfcefa3f8, 9);
        MD5_STEP_G(c, d, a, b, x7, 0x676f02d9, 14);
        MD5_STEP_G(b, c, d, a, x12, 0x8d2a4c8a, 20);

        // Round 3
        MD5_STEP(H, a, b, c, d, x5, 0xfffa3942, 4);
        MD5_STEP(H, d, a, b, c, x8, 0x8771f681, 11);
        MD5_STEP(H, c, d, a, b, x11, 0x6d9d6122, 16);
        MD5_STEP(H, b, c, d, a, x14, 0xfde5380c, 23);
        MD5_STEP(H, a, b, c, d, x1, 0xa4beea44, 4);
        MD5_STEP(H, d, a, b, c, x4, 0x4bdecfa9, 11);
        MD5_STEP(H, c, d, a, b, x7, 0xf6bb4b60, 16);
        MD5_STEP(H, b, c, d, a, x10, 0xbebfbc70, 23);
        MD5_STEP(H, a, b, c, d, x13, 0x289b7ec6, 4);
        MD5_STEP(H, d, a, b, c, x0, 0xeaa127fa, 11);
        MD5_STEP(H, c, d, a, b, x3, 0xd4ef3085, 16);
        MD5_STEP(H, b, c, d, a, x6, 0x04881d05, 23);
        MD5_STEP(H, a, b, c, d, x9, 0xd9d4d039, 4);
        MD5_STEP(H, d, a, b, c, x12, 0xe6db99e5, 11);
        MD5_STEP(H, c, d, a, b, x15, 0x1fa27cf8, 16);
        MD5_STEP(H, b, c, d, a, x2, 0xc4ac5665, 23);

        // Round 4
        MD5_STEP(I, a, b, c, d, x0, 0xf4292244, 6);
        MD5_STEP(I, d, a, b, c, x7, 0x432aff97, 10);
        MD5_STEP(I, c, d, a, b, x14, 0xab9423a7, 15);
        MD5_STEP(I, b, c, d, a, x5, 0xfc93a039, 21);
        MD5_STEP(I, a, b, c, d, x12, 0x655b59c3, 6);
        MD5_STEP(I, d, a, b, c, x3, 0x8f0ccc92, 10);
        MD5_STEP(I, c, d, a, b, x10, 0xffeff47d, 15);
        MD5_STEP(I, b, c, d, a, x1, 0x85845dd1, 21);
        MD5_STEP(I, a, b, c, d, x8, 0x6fa87e4f, 6);
        MD5_STEP(I, d, a, b, c, x15, 0xfe2ce6e0, 10);
        MD5_STEP(I, c, d, a, b, x6, 0xa3014314, 15);
        MD5_STEP(I, b, c, d, a, x13, 0x4e0811a1, 21);
        MD5_STEP(I, a, b, c, d, x4, 0xf7537e82, 6);
        MD5_STEP(I, d, a, b, c, x11, 0xbd3af235, 10);
        MD5_STEP(I, c, d, a, b, x2, 0x2ad7d2bb, 15);
        MD5_STEP(I, b, c, d, a, x9, 0xeb86d391, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }

    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP
#undef MD5_STEP_G
