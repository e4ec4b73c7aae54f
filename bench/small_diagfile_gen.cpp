// Generator of one large diagnostics file of small diagnostics, as a
// cross-module analysis writes it for a whole code base: every diagnostic has
// a location of its own (a new location definition), no parameters, and a
// check value, 38 bytes each on disk. The locations lie in the source file
// and in a number of headers beside it. The bytes are written here directly
// from the format's layout, not through the system's own writer.
//
// Usage: small_diagfile_gen <output file> <source directory (absolute)>
//        <diagnostics> <files>
// The source file is <source directory>/main.c, the headers
// <source directory>/h<k>.h; the caller creates them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Out {
public:
    explicit Out(std::FILE* file) : m_file(file) {}
    ~Out() { flush(); }
    void byte(std::uint8_t value)
    {
        m_bytes.push_back(static_cast<char>(value));
        if (m_bytes.size() >= (1u << 20)) flush();
    }
    void u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void text(const std::string& value)
    {
        u32(static_cast<std::uint32_t>(value.size()));
        for (char c : value) byte(static_cast<std::uint8_t>(c));
    }
    bool flush()
    {
        bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file) == m_bytes.size();
        m_bytes.clear();
        m_ok = m_ok && ok;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    std::FILE* m_file;
    std::string m_bytes;
    bool m_ok = true;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <output file> <source directory> <diagnostics> <files>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[2];
    const std::uint32_t diagnostics = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const std::uint32_t files = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    if (files == 0) {
        std::fprintf(stderr, "at least one file\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    {
        Out out(file);
        out.u32(0x9300);
        out.u32(0);
        out.byte(1);  // one block start, n = 0
        out.u32(0);
        std::vector<bool> defined(files, false);
        std::uint32_t random = 20261212;
        for (std::uint32_t i = 0; i < diagnostics; ++i) {
            random = random * 1103515245u + 12345u;
            // Runs of diagnostics in one file, as an analysis reports them.
            const std::uint32_t fileNumber = (i / 64) % files;
            const std::uint32_t message = 100 + (random >> 16) % 400;
            out.byte(8);
            out.u32(i);  // a new location each time
            out.u32(fileNumber);
            if (!defined[fileNumber]) {
                // File indices are defined in first-use order: 0, 1, 2, ...
                defined[fileNumber] = true;
                const std::string name = fileNumber == 0 ? "main.c" : "h" + std::to_string(fileNumber) + ".h";
                out.text(directory + "/" + name);
                out.text(directory + "/" + name);
            }
            out.u32(1 + (i * 7u) % 60000);  // line
            out.u32(1 + (random >> 8) % 80);  // column
            out.byte(0);                      // no context
            out.u32(message);
            out.u32(0);  // flags
            out.u32(0);  // fourth flag
            out.u32(0);  // no parameters
            out.u32(((random >> 4) % 9999) ^ message);
        }
        out.flush();
        if (!out.ok()) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    }
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
