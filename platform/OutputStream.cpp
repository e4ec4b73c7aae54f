#include "platform/OutputStream.h"

#include <ext/stdio_filebuf.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A stream that owns its buffer, which owns the descriptor.
class DescriptorStream : public std::ostream {
public:
    explicit DescriptorStream(int fd) : std::ostream(nullptr), m_buffer(fd, std::ios::out | std::ios::binary)
    {
        if (m_buffer.is_open()) {
            rdbuf(&m_buffer);
        } else {
            // The buffer closes only a descriptor it took.
            ::close(fd);
            setstate(std::ios::badbit);
        }
    }

private:
    __gnu_cxx::stdio_filebuf<char> m_buffer;
};

} // namespace

std::unique_ptr<std::ostream> createOutputStream(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<std::ostream> stream(new DescriptorStream(fd));
    if (!stream->good())
        return nullptr;
    return stream;
}
