#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>

class QIODevice;

// The MD5 message digest (RFC 1321) of a stream of bytes.
//
// A digest is open after construction and takes bytes through update();
// finalize() closes it, after which raw_digest() and hex_digest() give the
// result. The constructors that take a byte source read the whole source and
// finalize the digest before they return.
//
// Misuse (adding bytes to a finalized digest, finalizing twice, reading the
// digest before finalizing) writes one line to std::cerr and changes nothing.
class MD5
{
public:
    // A fresh, open digest.
    MD5();
    // Digest of everything the device yields; the device is closed afterwards.
    explicit MD5(QIODevice* device);
    // Digest of everything the C stream yields; the stream is closed (fclose)
    // afterwards, so the caller must not close it again.
    explicit MD5(FILE* file);
    // Digest of everything the stream yields; the stream stays open.
    explicit MD5(std::istream& stream);
    explicit MD5(std::ifstream& stream);

    // Adds the bytes to an open digest. On a finalized digest it writes
    // "MD5::update:  Can't update a finalized digest!" and adds nothing.
    void update(const unsigned char* input, unsigned int length);
    // Reads the device until a read yields nothing (end or read error), adds
    // what was read, then closes the device. A null device adds nothing.
    void update(QIODevice* device);
    // Reads the C stream until a read yields nothing (end or read error), adds
    // what was read, then closes the stream. A null stream adds nothing.
    void update(FILE* file);
    // Reads while the stream is good and adds what was read; the stream is
    // left open (at its end, with eof and fail set, after a complete read).
    void update(std::istream& stream);
    void update(std::ifstream& stream);

    // Adds the RFC 1321 padding and length and fixes the digest. A second
    // call writes "MD5::finalize:  Already finalized this digest!".
    void finalize();

    // A new array of the 16 digest bytes, owned by the caller (delete[]).
    // Before finalize() it writes a message and returns a pointer to a static
    // empty text that the caller must not free.
    unsigned char* raw_digest();
    // A new array of 33 characters: the digest as 32 lower-case hexadecimal
    // digits and a terminating zero, owned by the caller (delete[]). Before
    // finalize() it writes a message and returns a pointer to a static empty
    // text that the caller must not free.
    char* hex_digest();

private:
    void init();
    // Runs the block transform over nblocks consecutive 64-byte blocks.
    void transform(const unsigned char* blocks, std::size_t nblocks);
    // Adds bytes without the finalized check (the source forms check once).
    void addBytes(const unsigned char* input, std::size_t length);
    // Writes the update misuse message once for every piece a source yields,
    // reading the source in the same pieces as before the digest was closed.
    void reportFinalized();

    std::uint32_t state[4];
    std::uint32_t count[2]; // bits added so far, modulo 2^64, low word first
    unsigned char buffer[64];
    unsigned char digest[16];
    bool finalized;
};
