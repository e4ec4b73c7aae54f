#include "driver/patch/PatchParser.h"

#include "core/NumberText.h"

#include <sstream>

namespace {

const char kFilePrefix[] = "File: ";
const std::size_t kFilePrefixLength = sizeof kFilePrefix - 1;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text after `pos` with the leading characters of `skip` removed. A line
// that holds nothing but such characters after `pos` (such as "5 ", "5a " or
// "5,") leaves an empty rest, so the missing number that follows reads as 0
// and a missing command letter records nothing; the line never stops the
// parse.
std::string restAfter(const std::string& line, std::size_t pos, const char* skip)
{
    const std::size_t start = line.find_first_not_of(skip, pos);
    if (start == std::string::npos)
        return std::string();
    return line.substr(start);
}

} // namespace

PatchParser::PatchParser(std::istream& in, U_RefPtr<Patch> patch)
    : m_in(in)
    , m_patch(patch)
{
}

U_RefPtr<Patch> PatchParser::parse()
{
    while (m_in.good() && !m_in.eof()) {
        if (!readLine())
            continue; // the stream has failed: the loop ends
        if (!parseFileLine() && m_patch)
            parseCommand();
    }
    return m_patch;
}

std::string PatchParser::errorText() const
{
    std::ostringstream text;
    text << "Patch file error at line : " << m_lineCount << "\n" << m_line << "\n";
    return text.str();
}

void PatchParser::applyCommand(const U_RefPtr<FilePatch>& file, const std::string& line)
{
    std::istringstream none;
    PatchParser parser(none);
    parser.m_current = file;
    parser.m_line = line;
    parser.parseCommand();
}

// Reads the text up to the next '\n'; on success it becomes the current line.
bool PatchParser::readLine()
{
    std::string text;
    if (!std::getline(m_in, text))
        return false;
    ++m_lineCount;
    m_line = text;
    return true;
}

// A line longer than the prefix that begins with "File: " starts the patch of
// the file named by the rest, trailing blanks removed. The new FilePatch
// becomes the current one even when the Patch already holds that name (then
// the commands after it are not kept).
bool PatchParser::parseFileLine()
{
    if (m_line.size() <= kFilePrefixLength || m_line.compare(0, kFilePrefixLength, kFilePrefix) != 0)
        return false;
    if (!m_patch)
        m_patch = new Patch;
    std::string name = m_line.substr(kFilePrefixLength);
    const std::size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    m_current = new FilePatch(name);
    m_patch->addFilePatch(m_current);
    return true;
}

// One change command: left side, command letter, right side. Records the
// command's ranges in the current FilePatch; a line without a command letter
// records nothing.
bool PatchParser::parseCommand()
{
    // A parse that starts from a given Patch has no current file until its
    // first "File: " line; commands before it belong to no file.
    if (!m_current)
        return false;

    const LineRange left = parseRange();
    PatchOp op = PatchOp::Add;
    const bool haveOp = parseOp(op);
    const LineRange right = parseRange();
    if (!haveOp)
        return false;

    switch (op) {
    case PatchOp::Add:
        m_current->applyAdd(left.first, right);
        break;
    case PatchOp::Remove:
        m_current->applyRemove(left, right.first);
        break;
    case PatchOp::Change:
        m_current->applyChange(left, right);
        break;
    }
    return true;
}

// A number, or two separated by ',' (every further ',' and blank after the
// ',' skipped).
LineRange PatchParser::parseRange()
{
    const int first = parseNumber();
    if (!m_line.empty() && m_line[0] == ',') {
        m_line = restAfter(m_line, 0, ", ");
        const int last = parseNumber();
        return LineRange{first, last};
    }
    return LineRange{first, first};
}

// The leading ASCII digits as a number (0 when there are none). When they
// are not the whole line, the line becomes the rest after them, leading
// blanks removed; when they are, the line stays as it is.
int PatchParser::parseNumber()
{
    std::size_t length = 0;
    while (length < m_line.size() && isDigit(m_line[length]))
        ++length;
    const int value = stringToInt(m_line.substr(0, length));
    if (length != m_line.size())
        m_line = restAfter(m_line, length, " ");
    return value;
}

// The leading run of the letters a, c, d; its first letter gives the command.
// When the run is not the whole line, the line becomes the rest after it,
// leading blanks removed. False when the line is empty or holds no such
// letter at its front.
bool PatchParser::parseOp(PatchOp& op)
{
    if (m_line.empty())
        return false;
    std::size_t length = m_line.find_first_not_of("acd");
    if (length == std::string::npos)
        length = m_line.size();
    const char letter = length > 0 ? m_line[0] : '\0';
    if (length != m_line.size())
        m_line = restAfter(m_line, length, " ");
    switch (letter) {
    case 'a':
        op = PatchOp::Add;
        return true;
    case 'd':
        op = PatchOp::Remove;
        return true;
    case 'c':
        op = PatchOp::Change;
        return true;
    default:
        return false;
    }
}

void parsePatch(std::istream& in, U_RefPtr<Patch>& patch)
{
    PatchParser parser(in, patch);
    patch = parser.parse();
}
