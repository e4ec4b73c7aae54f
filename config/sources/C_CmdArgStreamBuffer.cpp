/*
 * Turns the argument-source stack into a character stream. underflow pulls one word at a time
 * through nextArgumentWord, adds a newline and serves the result in chunks of at most fetchSize
 * bytes, keeping up to putBackSize earlier bytes in front for putting back. pushFile puts a file
 * source on top after checking that no file source on the stack reads the same file.
 */
#include "config/sources/C_CmdArgStreamBuffer.h"

#include "config/errors/ConfigurationErrors.h"
#include "config/sources/ArgumentSources.h"
#include "platform/FileIdentity.h"

#include <cstring>

C_CmdArgStreamBuffer::C_CmdArgStreamBuffer(const C_Product& product, C_ArgSourceStack* stack, EncodingKind encoding,
                                           const std::string& temporaryDirectory)
    : m_product(product), m_stack(stack), m_encoding(encoding), m_temporaryDirectory(temporaryDirectory)
{
    // The get area starts empty at the put-back offset, so the first read calls underflow.
    setg(m_buffer + putBackSize, m_buffer + putBackSize, m_buffer + putBackSize);
}

void C_CmdArgStreamBuffer::pushFile(const std::string& path)
{
    FileId id;
    // When the file's identity cannot be taken, the recursion check is skipped. The source is
    // still pushed and, for an unreadable path, yields no word.
    if (fileIdOf(path, id)) {
        for (const U_RefPtr<C_ArgsSource>& source : m_stack->sources) {
            const C_FileSource* file = dynamic_cast<const C_FileSource*>(source.get());
            if (file && file->readsFile(id))
                throw C_ConfigurationException("\nERROR: Recursive via or list file: " + path + "\n\n");
        }
    }
    m_stack->push(U_RefPtr<C_ArgsSource>(new C_FileSource(m_product, path, m_encoding, m_temporaryDirectory)));
}

C_CmdArgStreamBuffer::int_type C_CmdArgStreamBuffer::underflow()
{
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());

    // Keep up to putBackSize characters already read for putting back.
    std::size_t kept = static_cast<std::size_t>(gptr() - eback());
    if (kept > static_cast<std::size_t>(putBackSize)) kept = putBackSize;
    // Example: after a 6-byte chunk, gptr minus eback is 6, so kept is 4 and the last 4 bytes move
    // to m_buffer[0..3], just before the next chunk at offset 4.
    std::memmove(m_buffer + putBackSize - kept, gptr() - kept, kept);

    if (m_served >= m_word.size()) {
        m_word.clear();
        m_served = 0;
        // A new word is fetched only after every byte of the current one, including its newline,
        // has been served.
        if (!nextArgumentWord(*m_stack, m_word)) return traits_type::eof();
        m_word.push_back('\n');
    }

    std::size_t count = m_word.size() - m_served;
    // Example: a 9-byte word plus its newline is 10 bytes, served as a chunk of 6 and then one of
    // 4.
    if (count > static_cast<std::size_t>(fetchSize)) count = fetchSize;
    if (count == 0) return traits_type::eof();
    std::memcpy(m_buffer + putBackSize, m_word.data() + m_served, count);
    m_served += count;

    // eback is set kept bytes before the new chunk, so at most putBackSize characters can be put
    // back across chunk and word boundaries.
    setg(m_buffer + putBackSize - kept, m_buffer + putBackSize, m_buffer + putBackSize + count);
    return traits_type::to_int_type(*gptr());
}
