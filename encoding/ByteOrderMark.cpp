#include "encoding/ByteOrderMark.h"

#include <QTextCodec>
#include <map>
#include <string>

namespace {

// Exact byte sequence -> codec; marks whose codec Qt did not know when the
// table was made are left out for the rest of the process.
class ByteOrderMarkTable {
public:
    static ByteOrderMarkTable& instance()
    {
        static ByteOrderMarkTable table;
        return table;
    }

    void add(const std::string& mark, const char* codecName)
    {
        if (mark.empty() || m_marks.count(mark))
            return;
        if (QTextCodec* codec = QTextCodec::codecForName(codecName))
            m_marks.emplace(mark, codec);
    }

    QTextCodec* find(const std::string& candidate) const
    {
        const auto found = m_marks.find(candidate);
        return found == m_marks.end() ? nullptr : found->second;
    }

private:
    ByteOrderMarkTable()
    {
        add(std::string("\xEF\xBB\xBF", 3), "UTF-8");
        add(std::string("\xFE\xFF", 2), "UTF-16BE");
        add(std::string("\xFF\xFE", 2), "UTF-16LE");
        add(std::string("\x00\x00\xFE\xFF", 4), "UTF-32BE");
        add(std::string("\xFF\xFE\x00\x00", 4), "UTF-32LE");
        add(std::string("\x84\x31\x95\x33", 4), "GB-18030");
    }

    std::map<std::string, QTextCodec*> m_marks;
};

}  // namespace

QTextCodec* codecFromByteOrderMark(QTextCodec* fallback, const std::vector<char>& buffer)
{
    const ByteOrderMarkTable& table = ByteOrderMarkTable::instance();
    // Longer marks first: FF FE 00 00 is UTF-32LE, not UTF-16LE.
    for (std::size_t n = 4; n >= 2; --n) {
        if (buffer.size() < n)
            continue;
        if (QTextCodec* codec = table.find(std::string(buffer.data(), n)))
            return codec;
    }
    return fallback;
}

void addByteOrderMark(const std::vector<char>& mark, const char* codecName)
{
    ByteOrderMarkTable::instance().add(std::string(mark.begin(), mark.end()), codecName);
}
