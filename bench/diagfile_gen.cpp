// Generator of a large, realistic diagnostics file for the reader benchmark:
// diagnostics of an analysis of many files, with repeated file names and
// locations, include and macro context, instantiations, text and list
// parameters, check values and a few suppression records, in blocks.
// The bytes are written here directly from the format's layout, not through
// the system's own writer.
//
// Usage: diagfile_gen <output file> [diagnostics, default 1000000]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects the whole output file in memory: integers are written as four bytes, lowest first, and
// strings carry a length prefix.
class Out {
public:
    void byte(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value)
    {
        // Writes the lowest byte first, so 0x01020304 becomes the bytes 04 03 02 01.
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void text(const std::string& value)
    {
        // The string is a 4-byte length followed by its raw bytes, with no terminator. An empty
        // string is just four zero bytes.
        u32(static_cast<std::uint32_t>(value.size()));
        m_bytes += value;
    }
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Numbering state for one block. startBlock replaces it, so file, identifier and location indices
// start again from 0 in every block.
struct Block {
    std::vector<std::int64_t> fileIndex;   // per file number: index in the block, -1 when not yet written
    std::vector<std::int64_t> identIndex;  // per identifier number
    // Holds locations in the order they were finished. Reuse in location() draws from the end of
    // this list.
    std::vector<std::uint32_t> locations;  // indices of the locations defined so far
    std::uint32_t nextLocation = 0;
    std::uint32_t nextFile = 0;
    std::uint32_t nextIdent = 0;
};

class Generator {
public:
    // The seed is fixed, so a given diagnostics count always yields the same bytes.
    Generator() : m_random(20261212)
    {
        const char* dirs[] = {"core", "net", "ui", "db", "util", "io", "render", "audio"};
        // Builds 600 files across the 8 directories, every fifth one a header. Each entry pairs an
        // absolute path with a relative one.
        for (int i = 0; i < 600; ++i) {
            std::string dir = dirs[i % 8];
            std::string name = "src/" + dir + "/module" + std::to_string(i / 8) + "/" + dir + "_part_"
                               + std::to_string(i) + (i % 5 == 0 ? ".h" : ".cpp");
            m_files.push_back({"/home/builder/workspace/project/" + name, name});
        }
        const char* macros[] = {"ASSERT", "CHECK_PTR", "LOG_DEBUG", "MIN", "MAX", "FOREACH", "DECLARE_CLASS",
                                "SAFE_DELETE", "UNUSED", "ARRAY_SIZE"};
        for (int i = 0; i < 200; ++i) m_idents.push_back(std::string(macros[i % 10]) + "_" + std::to_string(i));
        const char* words[] = {"std::vector<int>::iterator", "m_buffer", "operator=", "const char*", "size_t",
                               "unsigned long", "QString", "nullptr", "this->count", "Widget::paintEvent",
                               "std::map<std::string, int>", "return value", "parameter 'flags'", "int"};
        for (const char* word : words) m_words.push_back(word);
    }

    // Writes two header words, then blocks of at most 100000 diagnostics each. For example, 250000
    // diagnostics give three blocks of 100000, 100000 and 50000.
    std::string run(std::uint32_t diagnostics)
    {
        m_out.u32(0x9300);
        m_out.u32(0);
        const std::uint32_t perBlock = 100000;
        for (std::uint32_t done = 0; done < diagnostics;) {
            startBlock();
            for (std::uint32_t i = 0; i < perBlock && done < diagnostics; ++i, ++done) {
                // About 4% of diagnostics are preceded by a suppression record. These records do
                // not count towards `diagnostics`.
                if (pick(100) < 4) suppressionRecord();
                diagnostic();
            }
        }
        return std::move(m_out.bytes());
    }

private:
    // Draws uniformly from [0, n-1], so n must be at least 1.
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(m_random); }

    void startBlock()
    {
        // Every file and identifier starts the block undefined (-1).
        m_block = Block();
        m_block.fileIndex.assign(m_files.size(), -1);
        m_block.identIndex.assign(m_idents.size(), -1);
        m_out.byte(1);
        m_out.u32(0);
    }

    // On first use in a block, writes a new index followed by both paths. Later uses write the
    // index alone. Indices are handed out 0, 1, 2, ... in first-use order.
    void fileRef(std::uint32_t file)
    {
        std::int64_t& index = m_block.fileIndex[file];
        if (index >= 0) {
            m_out.u32(static_cast<std::uint32_t>(index));
            return;
        }
        index = m_block.nextFile++;
        m_out.u32(static_cast<std::uint32_t>(index));
        m_out.text(m_files[file].first);
        m_out.text(m_files[file].second);
    }

    // Works like fileRef, but for identifiers, with a single name string.
    void identRef(std::uint32_t ident)
    {
        std::int64_t& index = m_block.identIndex[ident];
        if (index >= 0) {
            m_out.u32(static_cast<std::uint32_t>(index));
            return;
        }
        index = m_block.nextIdent++;
        m_out.u32(static_cast<std::uint32_t>(index));
        m_out.text(m_idents[ident]);
    }

    // A location reference: an earlier location of the block, or a new one.
    void location(int depth)
    {
        // Diagnostics often share a place with one reported shortly before.
        std::uint32_t known = static_cast<std::uint32_t>(m_block.locations.size());
        // 30% of references reuse an earlier location. Of these, 85% pick among the last 50 (or
        // fewer when fewer exist). For example, with known = 10 and back = 3, this writes
        // locations[6].
        if (known > 0 && pick(100) < 30) {
            std::uint32_t back = pick(100) < 85 ? pick(known < 50 ? known : 50) : pick(known);
            // A reused location is written as its index alone, with none of its fields.
            m_out.u32(m_block.locations[known - 1 - back]);
            return;
        }
        // The index is taken before any nested locations are written, so nested new ones get
        // higher numbers. It joins `locations` only once complete, so its own nested parts cannot
        // reuse it.
        std::uint32_t index = m_block.nextLocation++;
        m_out.u32(index);
        fileRef(pick(static_cast<std::uint32_t>(m_files.size())));
        m_out.u32(1 + pick(4000));
        m_out.u32(pick(80));
        std::uint8_t bits = 0;
        // Only depths 0 and 1 may have context, so locations nest at most two levels deep and a
        // depth-2 location always writes bits 0.
        if (depth < 2) {
            if (pick(100) < 20) bits |= 1;
            if (pick(100) < 10) bits |= 4;
            if (pick(100) < 5) bits |= 2;
        }
        m_out.byte(bits);
        // The parts that follow appear in a fixed order: bit 1's location, then bit 4's steps,
        // then bit 2's location and text.
        if (bits & 1) location(depth + 1);
        if (bits & 4) {
            std::uint32_t steps = 1 + pick(3);
            for (std::uint32_t s = 0; s < steps; ++s) {
                location(depth + 1);
                identRef(pick(static_cast<std::uint32_t>(m_idents.size())));
                // The continuation byte is 1 while another step follows and 0 after the last.
                m_out.byte(s + 1 < steps ? 1 : 0);
            }
        }
        if (bits & 2) {
            location(depth + 1);
            m_out.text("Container<" + m_words[pick(static_cast<std::uint32_t>(m_words.size()))] + ">");
        }
        m_block.locations.push_back(index);
    }

    std::string sentence()
    {
        std::string text;
        std::uint32_t words = 4 + pick(8);
        for (std::uint32_t i = 0; i < words; ++i) {
            if (i) text += ' ';
            text += m_words[pick(static_cast<std::uint32_t>(m_words.size()))];
        }
        return text;
    }

    // Writes byte 8, a location, a message in 1000..3999, a word that is 1 for about 10% of
    // diagnostics, a zero word, the parameters and a check value.
    void diagnostic()
    {
        m_out.byte(8);
        location(0);
        std::uint32_t message = 1000 + pick(3000);
        m_out.u32(message);
        m_out.u32(pick(100) < 10 ? 1 : 0);
        m_out.u32(0);
        std::uint32_t params = 1 + pick(2);
        bool list = pick(100) < 10;
        // The count includes the optional list parameter.
        m_out.u32(params + (list ? 1 : 0));
        for (std::uint32_t p = 0; p < params; ++p) {
            m_out.byte(1);
            m_out.text(sentence());
        }
        if (list) {
            m_out.byte(2);
            std::uint32_t items = 1 + pick(4);
            m_out.u32(items);
            for (std::uint32_t i = 0; i < items; ++i) m_out.text(m_words[pick(static_cast<std::uint32_t>(m_words.size()))]);
        }
        // The check value is a draw below 9999 XORed with the message. For example, message 1234
        // with draw 5 gives 1239.
        m_out.u32(pick(9999) ^ message);
    }

    void suppressionRecord()
    {
        m_out.byte(4);
        m_out.byte(2);
        location(0);
        m_out.text("BLSup");
        m_out.u32(1);
        // The same number is written twice. It comes from the same range as diagnostic messages.
        std::string number = std::to_string(1000 + pick(3000));
        m_out.text(number);
        m_out.text(number);
        m_out.byte(4);
        location(0);
        m_out.byte(0);
    }

    std::mt19937 m_random;
    Out m_out;
    Block m_block;
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<std::string> m_idents;
    std::vector<std::string> m_words;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output file> [diagnostics]\n", argv[0]);
        return 2;
    }
    // A count of 0 produces no block, only the 8 header bytes.
    std::uint32_t diagnostics = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
    std::string bytes = Generator().run(diagnostics);
    std::FILE* file = std::fopen(argv[1], "wb");
    // Reports an error if opening, writing every byte or closing fails.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%u diagnostics, %zu bytes\n", diagnostics, bytes.size());
    return 0;
}
