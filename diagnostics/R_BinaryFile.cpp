#include "diagnostics/R_BinaryFile.h"

#include "platform/FileTruncate.h"
#include "platform/RegularFile.h"

#include <cerrno>

R_BinaryFile::R_BinaryFile(const std::string& fileName) : m_fileName(fileName) {}

R_BinaryFile::~R_BinaryFile()
{
    if (m_stream) std::fclose(m_stream);
}

bool R_BinaryFile::open(const char* mode)
{
    if (m_stream) close();
    m_sizeAtOpen = 0;
    m_sizeKnown = false;
    m_openError = 0;
    if (mode[0] == 'r') {
        // Only a regular file is read: a FIFO or a device would block the
        // open or never end.
        openRegularFileStream(m_fileName, m_stream, m_openError);
    } else {
        m_stream = std::fopen(m_fileName.c_str(), mode);
        if (!m_stream) m_openError = errno;
    }
    return started();
}

bool R_BinaryFile::openDuplicate(int descriptor, const char* mode)
{
    if (m_stream) close();
    m_sizeAtOpen = 0;
    m_sizeKnown = false;
    m_openError = 0;
    duplicateStream(descriptor, mode, m_stream, m_openError);
    return started();
}

bool R_BinaryFile::started()
{
    if (!m_stream) return false;
    // Unbuffered: the stream's own buffer would only copy twice, and after
    // a write it could still hold bytes that reach the file once the file
    // was cut back.
    std::setvbuf(m_stream, nullptr, _IONBF, 0);
    m_sizeKnown = streamFileSize(m_stream, m_sizeAtOpen);
    return true;
}

bool R_BinaryFile::close()
{
    if (!m_stream) return false;
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    return closed;
}

bool R_BinaryFile::sizeAtOpen(std::uint64_t& size) const
{
    size = m_sizeAtOpen;
    return m_sizeKnown;
}
