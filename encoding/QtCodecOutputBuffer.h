#pragma once
// A stream buffer that takes UTF-8 and writes it to a target stream in the
// encoding of a Qt codec. Multi-byte sequences are never split between two
// conversions, except that what is left at the end is converted whole.

#include <QTextCodec>

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

// The end of the longest prefix of [begin, end) that does not stop inside a
// UTF-8 multi-byte sequence (end when the buffer cannot be read as UTF-8).
const char* utf8CompletePrefixEnd(const char* begin, const char* end);

class QL_OUTF8Streambuf : public std::streambuf {
public:
    // A 1024-byte buffer; `flags` are the codec's conversion flags
    // (IgnoreHeader: write no byte-order mark). A null codec copies bytes.
    QL_OUTF8Streambuf(std::ostream* target, QTextCodec* codec, QTextCodec::ConversionFlags flags);
    // A buffer of `size` bytes (at least 1).
    QL_OUTF8Streambuf(std::ostream* target, QTextCodec* codec, QTextCodec::ConversionFlags flags, std::size_t size);
    QL_OUTF8Streambuf(const QL_OUTF8Streambuf&) = delete;
    QL_OUTF8Streambuf& operator=(const QL_OUTF8Streambuf&) = delete;
    // Writes out everything that is left (see finish).
    ~QL_OUTF8Streambuf() override;

    // Converts and writes everything that is left, an incomplete sequence at
    // the end included (it becomes the codec's replacement character).
    // False when the target failed.
    bool finish();
    // An incomplete or invalid UTF-8 sequence was converted.
    bool hadInvalidInput() const { return m_invalid; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Converts the complete sequences of the put area, writes them and keeps
    // the rest; false when the target failed.
    bool convertAndWrite();
    void resetPutArea(std::size_t kept);

    QTextCodec::ConverterState m_state;
    std::ostream* m_target;
    QTextCodec* m_codec;
    std::vector<char> m_buffer;
    std::size_t m_putSize;
    bool m_invalid = false;
};
