#pragma once
// A stream buffer that reads a source stream in the encoding of a Qt codec
// and serves the text as UTF-8. Optionally a byte-order mark at the start
// of the input chooses the codec.

#include <QTextCodec>

#include <cstddef>
#include <istream>
#include <streambuf>
#include <vector>

class QL_IUTF8Streambuf : public std::streambuf {
public:
    // Reads 1024 bytes at a time and keeps 8 bytes of putback. A null codec
    // passes the bytes through unchanged (and looks for no mark).
    QL_IUTF8Streambuf(std::istream* source, QTextCodec* codec, bool detectMark);
    // Reads max(size, putback) bytes at a time and keeps max(putback, 1)
    // bytes of putback.
    QL_IUTF8Streambuf(std::istream* source, QTextCodec* codec, bool detectMark, std::size_t size,
                      std::size_t putback);
    QL_IUTF8Streambuf(const QL_IUTF8Streambuf&) = delete;
    QL_IUTF8Streambuf& operator=(const QL_IUTF8Streambuf&) = delete;
    ~QL_IUTF8Streambuf() override = default;

    // The codec in use (the one a byte-order mark chose, if any).
    QTextCodec* codec() const { return m_codec; }
    // The input ended inside a character (or held bytes the codec rejected);
    // the incomplete character was served as U+FFFD.
    bool hadInvalidInput() const { return m_invalid; }

protected:
    int_type underflow() override;

private:
    // Reads and converts the next piece of input behind `kept` putback
    // bytes; the number of new bytes (0 at the end of the input).
    std::size_t fill(std::size_t kept);
    // At the end of the input: the UTF-8 form of a character the codec still
    // holds unfinished (U+FFFD), or nothing when it holds none.
    QByteArray heldCharacter();

    QTextCodec::ConverterState m_state;
    std::istream* m_source;
    bool m_detectMark;
    QTextCodec* m_codec;
    std::size_t m_putback;
    std::size_t m_readSize;
    std::vector<char> m_buffer;
    std::vector<char> m_raw;
    std::size_t m_bytesRead = 0;
    bool m_started = false;
    bool m_ended = false;
    bool m_invalid = false;
};
