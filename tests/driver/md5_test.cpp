/*
 * Tests the MD5 class by checking its hex and raw digests against known answers, against the
 * md5sum program, and across every input route: one memory block, many small pieces, a
 * std::istream, a FILE*, and a QIODevice. Helpers build reproducible random bytes, write them to
 * files in a temporary directory, and capture std::cerr so that the messages MD5 prints on misuse
 * can be compared exactly. Every digest is read only after finalize(), and the caller frees it,
 * except in the misuse cases, where the returned buffer is left alone.
 */
#include "driver/identify/MD5.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Expected digest for any input that adds no bytes: an empty string, a null source, or a stream
// already in a failed state.
const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// The hex digest of a finalized MD5, freeing the array it hands out.
std::string hexOf(MD5& md5)
{
    // Only valid on a finalized digest. The misuse test shows that before finalize, hex_digest
    // returns a buffer that must not be freed, but here it is released with delete[].
    std::unique_ptr<char[]> text(md5.hex_digest());
    return std::string(text.get());
}

std::string digestOf(const std::string& bytes)
{
    MD5 md5;
    // The size is narrowed to unsigned int, so inputs are limited to what that type can hold.
    md5.update(reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned int>(bytes.size()));
    md5.finalize();
    return hexOf(md5);
}

// Collects what is written to std::cerr while it lives.
class CerrCapture
{
public:
    // m_text is declared before m_old, so it is built before std::cerr is pointed at its buffer.
    CerrCapture() : m_old(std::cerr.rdbuf(m_text.rdbuf())) {}
    // Restores the old buffer so std::cerr never points into the destroyed stream and later output
    // appears normally.
    ~CerrCapture() { std::cerr.rdbuf(m_old); }
    std::string text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_old;
};

std::string repeatLine(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

std::string randomBytes(std::size_t size, unsigned seed)
{
    // A fixed seed makes each size's bytes the same on every run, so failures can be reproduced.
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng() & 0xff);
    return bytes;
}

class Md5FileTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp ends the test before any file is written into a directory that does
    // not exist.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        // Binary mode writes the bytes unchanged, so md5sum and MD5 see identical content.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        EXPECT_TRUE(out.good()) << path;
        return path;
    }

    // The digest that the md5sum program prints for the file.
    static std::string md5sumOf(const std::string& path)
    {
        QProcess md5sum;
        // "--" ends option parsing, so a path that starts with '-' is still read as a file name.
        md5sum.start("md5sum", QStringList() << "--" << QString::fromStdString(path));
        EXPECT_TRUE(md5sum.waitForFinished(60000));
        EXPECT_EQ(md5sum.exitCode(), 0);
        // md5sum prints the 32 hex digits, then the file name, so only the first 32 characters are
        // kept.
        return md5sum.readAllStandardOutput().left(32).toStdString();
    }

    // The directory and every file written into it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

TEST(Md5Test, GivesTheRfc1321SuiteDigests)
{
    const struct
    {
        const char* input;
        const char* digest;
    } suite[] = {
        {"", kEmptyDigest},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Each vector is checked four ways: whole block, byte by byte, stream constructor, and raw
    // digest turned to hex.
    for (const auto& entry : suite) {
        const std::string input = entry.input;
        SCOPED_TRACE("input \"" + input + "\"");

        EXPECT_EQ(digestOf(input), entry.digest);

        // One byte at a time.
        MD5 bytewise;
        for (char c : input) {
            const unsigned char byte = static_cast<unsigned char>(c);
            bytewise.update(&byte, 1);
        }
        bytewise.finalize();
        EXPECT_EQ(hexOf(bytewise), entry.digest);

        // The stream form, and the raw digest matching the hex one.
        std::istringstream stream(input);
        // The stream constructor reads the stream and finalizes, so hex_digest can be called
        // directly.
        MD5 fromStream(stream);
        EXPECT_EQ(hexOf(fromStream), entry.digest);
        std::unique_ptr<unsigned char[]> raw(fromStream.raw_digest());
        // 16 bytes give 32 hex digits plus the terminator. Each snprintf call writes two digits
        // and a NUL, and the next call overwrites that NUL.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
        EXPECT_STREQ(hex, entry.digest);
    }
}

TEST(Md5Test, SameBytesInAnyPiecesGiveTheSameDigest)
{
    const std::string bytes = randomBytes(70000, 7);
    const std::string whole = digestOf(bytes);
    // The sizes sit at the padding and block edges. 65537 splits the 70000 bytes into 65537 and
    // 2463.
    for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 1023u, 4093u, 65537u}) {
        MD5 md5;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            // Trims the last piece. For example, with piece 3 the final piece is 70000 - 69999 = 1
            // byte.
            const std::size_t n = std::min(piece, bytes.size() - at);
            md5.update(reinterpret_cast<const unsigned char*>(bytes.data() + at),
                       static_cast<unsigned int>(n));
        }
        md5.finalize();
        EXPECT_EQ(hexOf(md5), whole) << "pieces of " << piece;
    }
}

TEST_F(Md5FileTest, AgreesWithMd5sumThroughEverySource)
{
    // Sizes around the padding boundaries (55/56 bytes left in the block),
    // the block size, the 1024-byte read piece, and a few MiB.
    const std::size_t sizes[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 1023, 1024, 1025,
                                 128 * 1024 + 1, 3 * 1024 * 1024 + 17};
    for (std::size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        // The seed follows the size, so each file holds different bytes.
        const std::string bytes = randomBytes(size, unsigned(size) + 1);
        const std::string path = writeFile("f" + std::to_string(size), bytes);
        const std::string expected = md5sumOf(path);
        // Stops this test if md5sum failed or printed something other than a digest.
        ASSERT_EQ(expected.size(), 32u);

        QFile device(QString::fromStdString(path));
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        MD5 fromDevice(&device);
        EXPECT_EQ(hexOf(fromDevice), expected);
        // The QIODevice constructor is expected to close the device once it has read it.
        EXPECT_FALSE(device.isOpen()) << "the device is closed after reading";

        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        MD5 fromFile(file); // closes the file
        EXPECT_EQ(hexOf(fromFile), expected);

        std::ifstream in(path, std::ios::binary);
        MD5 fromIfstream(in);
        EXPECT_EQ(hexOf(fromIfstream), expected);
        // Reading the whole file should leave the ifstream at end of file.
        EXPECT_TRUE(in.eof());

        QByteArray array(bytes.data(), int(bytes.size()));
        QBuffer buffer(&array);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        MD5 fromBuffer(&buffer);
        EXPECT_EQ(hexOf(fromBuffer), expected);

        // Memory pieces of odd sizes, cycling.
        const std::size_t pieces[] = {1, 7, 63, 65, 1023, 4097};
        MD5 fromMemory;
        std::size_t at = 0;
        // i % 6 cycles through the six piece sizes. For size 65, the pieces are 1, 7, then the
        // remaining 57.
        for (int i = 0; at < bytes.size(); ++i) {
            const std::size_t n = std::min(pieces[i % 6], bytes.size() - at);
            fromMemory.update(reinterpret_cast<const unsigned char*>(bytes.data() + at),
                              static_cast<unsigned int>(n));
            at += n;
        }
        fromMemory.finalize();
        EXPECT_EQ(hexOf(fromMemory), expected);
    }
}

TEST_F(Md5FileTest, AgreesWithMd5sumOnTextFiles)
{
    // Inputs of 55, 56 and 64 bytes of text, where the padding does or does
    // not spill into a second block.
    for (int size : {55, 56, 64}) {
        // 55 bytes fit with the padding in one block, while 56 and 64 push it into a second block.
        const std::string bytes = repeatLine("x", size);
        const std::string path = writeFile("t" + std::to_string(size), bytes);
        EXPECT_EQ(digestOf(bytes), md5sumOf(path)) << "size " << size;
    }
}

TEST(Md5Test, CorrectUseWritesNothing)
{
    CerrCapture capture;
    MD5 md5;
    const unsigned char bytes[] = "abc";
    md5.update(bytes, 3);
    md5.finalize();
    EXPECT_EQ(hexOf(md5), "900150983cd24fb0d6963f7d28e17f72");
    // A finalized raw_digest hands out an array that the caller frees with delete[].
    delete[] md5.raw_digest();
    EXPECT_EQ(capture.text(), "");
}

TEST(Md5Test, MisuseWritesItsMessageAndChangesNothing)
{
    const std::string updateMessage = "MD5::update:  Can't update a finalized digest!\n";
    const unsigned char bytes[] = "more";

    {
        MD5 md5;
        md5.finalize();
        // Capture starts after the valid finalize call, so only the misuse message is compared.
        CerrCapture capture;
        md5.update(bytes, 4);
        EXPECT_EQ(capture.text(), updateMessage);
        EXPECT_EQ(hexOf(md5), kEmptyDigest);
    }
    {
        MD5 md5;
        md5.finalize();
        CerrCapture capture;
        md5.finalize();
        EXPECT_EQ(capture.text(), "MD5::finalize:  Already finalized this digest!\n");
        EXPECT_EQ(hexOf(md5), kEmptyDigest);
    }
    {
        MD5 md5;
        CerrCapture capture;
        unsigned char* raw = md5.raw_digest(); // static: must not be freed
        EXPECT_EQ(capture.text(),
                  "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n");
        // Before finalize, the returned static buffer is expected to begin with a zero byte.
        EXPECT_EQ(raw[0], 0);
    }
    {
        MD5 md5;
        md5.update(bytes, 4);
        CerrCapture capture;
        char* hex = md5.hex_digest(); // static: must not be freed
        EXPECT_EQ(capture.text(),
                  "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n");
        // The refused hex_digest returns an empty string and leaves the digest unfinalized.
        EXPECT_STREQ(hex, "");
        // The digest is still open: it finalizes to the digest of the bytes.
        md5.finalize();
        EXPECT_EQ(hexOf(md5), digestOf("more"));
    }
}

TEST_F(Md5FileTest, SourceOnFinalizedDigestWritesOneMessagePerPiece)
{
    const std::string message = "MD5::update:  Can't update a finalized digest!\n";
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
    const struct
    {
        std::size_t size;
        // For example, 2500 bytes read in 1024-byte pieces give 1024, 1024 and 452, so 3 messages.
        int devicePieces; // reads that yield bytes, 1024 at most
        // The table expects a stream of 1024 bytes to take a second read that yields nothing,
        // hence 2, while an empty stream still takes 1 read.
        int streamPieces; // reads while the stream is good
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {1024, 1, 2}, {2048, 2, 3}, {2500, 3, 3}};

    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        const std::string bytes = randomBytes(c.size, 3);
        const std::string path = writeFile("m" + std::to_string(c.size), bytes);

        {
            // The stream constructor finalizes on "abc", so every later update is a misuse.
            std::istringstream seed("abc");
            MD5 md5(seed);
            QFile device(QString::fromStdString(path));
            ASSERT_TRUE(device.open(QIODevice::ReadOnly));
            CerrCapture capture;
            md5.update(&device);
            EXPECT_EQ(capture.text(), repeatLine(message, c.devicePieces));
            // The device is expected to close even when every update is refused.
            EXPECT_FALSE(device.isOpen());
            // Refused updates leave the finalized "abc" digest unchanged.
            EXPECT_EQ(hexOf(md5), abc);
        }
        {
            std::istringstream seed("abc");
            MD5 md5(seed);
            FILE* file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            CerrCapture capture;
            md5.update(file);
            EXPECT_EQ(capture.text(), repeatLine(message, c.devicePieces));
            EXPECT_EQ(hexOf(md5), abc);
        }
        {
            std::istringstream seed("abc");
            MD5 md5(seed);
            std::istringstream stream(bytes);
            CerrCapture capture;
            md5.update(stream);
            EXPECT_EQ(capture.text(), repeatLine(message, c.streamPieces));
            EXPECT_EQ(hexOf(md5), abc);
        }
    }
}

TEST(Md5Test, MissingSourceReadsAsNoBytes)
{
    CerrCapture capture;
    // The cast chooses the QIODevice overload. A null source is expected to add no bytes and print
    // nothing.
    MD5 fromDevice(static_cast<QIODevice*>(nullptr));
    EXPECT_EQ(hexOf(fromDevice), kEmptyDigest);
    MD5 fromFile(static_cast<FILE*>(nullptr));
    EXPECT_EQ(hexOf(fromFile), kEmptyDigest);
    EXPECT_EQ(capture.text(), "");
}

TEST(Md5Test, StreamInFailedStateAddsNothing)
{
    std::istringstream stream("abc");
    stream.setstate(std::ios::failbit);
    // With failbit already set, the constructor is expected to read no bytes and still finalize.
    MD5 md5(stream);
    EXPECT_EQ(hexOf(md5), kEmptyDigest);
}
