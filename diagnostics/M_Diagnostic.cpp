/*
 * Implements the parameter list and the diagnostic declared in M_Diagnostic.h, with their ordering
 * and debug text. M_ParamList keeps one entry in place and moves to a ReadArena block, doubling,
 * once that is full. Entries added by appendText or appendList are raw record words with bit 0
 * set. They stay records until entries() calls materialize, which turns each into its object and
 * clears the compact bit. The add methods of M_Diagnostic each build one parameter object and push
 * it. operator==, toString and compareDiagnostics read parameters through operator[], so any
 * records are turned into objects before their text() is read.
 */
#include "diagnostics/M_Diagnostic.h"

#include "diagnostics/ParamRecord.h"
#include "diagnostics/ReadArena.h"

#include "config/commandline/CurrentCommandLine.h"
#include "config/product/EncodingConversions.h"
#include "config/options/OptionListings.h"
#include "config/files/U_Filename.h"
#include "diagnostics/LocationCompare.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

M_ParamList::M_ParamList() noexcept
{
    // The union's constructor builds no member, so each in-place slot is built empty here by
    // placement new; the destructor and grow later destroy exactly these slots.
    for (value_type& item : m_storage.items) new (&item) value_type();
}

M_ParamList::M_ParamList(const M_ParamList& other) : M_ParamList()
{
    // Reserving first means at most one grow. Iterating `other` through its const begin turns its
    // byte records into objects, so the copy holds only parameter objects.
    reserve(other.size());
    for (const value_type& param : other) push_back(param);
}

M_ParamList& M_ParamList::operator=(const M_ParamList& other)
{
    if (this == &other) return *this;
    // clear keeps the room, so a list already big enough reuses its block; reserve grows only when
    // `other` holds more.
    clear();
    reserve(other.size());
    for (const value_type& param : other) push_back(param);
    return *this;
}

// word() reads an entry as one uintptr_t holding either the parameter's pointer or a record
// address with bit 0 set, which needs the smart pointer to be exactly one word.
static_assert(sizeof(U_RefPtr<M_ParamType>) == sizeof(std::uintptr_t), "an entry is one word");

M_ParamList::~M_ParamList()
{
    // Runs while the storage still exists, releasing records and objects. The block then goes back
    // to the arena, or the in-place slot is destroyed by hand because the union's destructor does
    // nothing.
    clear();
    if (onHeap()) {
        releaseBlock(m_storage.heap, capacity());
    } else {
        for (value_type& item : m_storage.items) item.~value_type();
    }
}

void M_ParamList::grow(size_type capacity)
{
    // The counts stay far below 2^31: each parameter takes bytes of the file.
    if (capacity > capacityBits) throw std::length_error("M_ParamList");
    // Allocated before the list is touched: if the arena throws, the list keeps its old room and
    // entries.
    value_type* block = static_cast<value_type*>(
        ReadArena::allocate(capacity * sizeof(value_type), ReadArena::laneDiagnostics, alignof(value_type)));
    // Every slot is built empty, including those past m_size, because releaseBlock destroys all
    // `capacity` of them.
    for (size_type i = 0; i < capacity; ++i) new (block + i) value_type();
    // The entries move as they are (texts kept as bytes included: a move
    // takes the word over without looking at what it names). Moved through
    // their own type, so that the old room is seen empty when it goes.
    value_type* from = data();
    for (std::uint32_t i = 0; i < m_size; ++i) block[i] = std::move(from[i]);
    if (onHeap()) {
        releaseBlock(m_storage.heap, this->capacity());
    } else {
        // The entries in place are empty now; their room holds the block.
        for (value_type& item : m_storage.items) item.~value_type();
    }
    m_storage.heap = block;
    // The new capacity replaces the low 31 bits while bit 31 is kept, so moved records stay marked
    // for materialize.
    m_capacity = static_cast<std::uint32_t>(capacity) | (m_capacity & compactBit);
}

void M_ParamList::releaseBlock(value_type* block, size_type capacity) noexcept
{
    // Every slot is destroyed, filled or empty, before the memory goes back to the arena.
    for (size_type i = 0; i < capacity; ++i) block[i].~value_type();
    ReadArena::release(block);
}

void M_ParamList::materialize()
{
    for (std::uint32_t i = 0; i < m_size; ++i) {
        const std::uintptr_t bits = word(i);
        if (!isParamRecord(bits)) continue;
        // Made first: should it fail, the entry stays as it was.
        value_type param(paramOfRecord(bits));
        // Zeroed before the assignment, so the assignment finds an empty entry rather than a
        // record address; the record itself is released only after its object is in place.
        word(i) = 0;
        data()[i] = std::move(param);
        releaseParamRecord(bits);
    }
    // With every record converted, entries() skips materialize until appendText or appendList sets
    // the bit again.
    m_capacity &= ~compactBit;
}

void M_ParamList::push_back(const value_type& param)
{
    // Held first: `param` may be an entry of this list, which growing moves.
    value_type held(param);
    push_back(std::move(held));
}

void M_ParamList::push_back(value_type&& param)
{
    // Full means doubling: with one entry in place, the second push moves it into a block of two.
    if (m_size == capacity()) grow(2 * capacity());
    data()[m_size] = std::move(param);
    ++m_size;
}

void M_ParamList::appendText(const char* text, size_type size)
{
    if (m_size == capacity()) grow(2 * capacity());
    // The record's address goes straight into the word, bypassing the smart pointer; the compact
    // bit makes entries() convert it before anyone reads it.
    word(m_size) = makeTextRecord(text, size);
    ++m_size;
    m_capacity |= compactBit;
}

void M_ParamList::appendList(const std::vector<std::string>& items)
{
    if (m_size == capacity()) grow(2 * capacity());
    // Stored as a raw record word, the same way appendText stores a text.
    word(m_size) = makeListRecord(items);
    ++m_size;
    m_capacity |= compactBit;
}

void M_ParamList::reserve(size_type count)
{
    // Never shrinks; a count at or below the capacity does nothing.
    if (count > capacity()) grow(count);
}

void M_ParamList::clear()
{
    for (std::uint32_t i = 0; i < m_size; ++i) {
        const std::uintptr_t bits = word(i);
        // Records are released without being turned into objects. The word is zeroed first, so the
        // slot becomes an empty pointer and entries from m_size on stay empty.
        if (isParamRecord(bits)) {
            word(i) = 0;
            releaseParamRecord(bits);
        } else {
            data()[i].reset();
        }
    }
    m_size = 0;
    m_capacity &= ~compactBit;
}

void* M_Diagnostic::operator new(std::size_t size)
{
    // Diagnostics come from the diagnostics lane of ReadArena, so operator delete must hand them
    // back to the same arena.
    return ReadArena::allocate(size, ReadArena::laneDiagnostics);
}

void M_Diagnostic::operator delete(void* block) noexcept
{
    ReadArena::release(block);
}

M_Diagnostic::M_Diagnostic() : M_Diagnostic(0)
{
}

M_Diagnostic::M_Diagnostic(std::int32_t message_) : M_Diagnostic(message_, U_LocationHandle())
{
}

M_Diagnostic::M_Diagnostic(std::int32_t message_, const U_LocationHandle& location_)
    : message(message_), hiddenByPragma(0), hiddenByUser(0), hidden(0), fourthFlag(0), location(location_)
{
}

M_Diagnostic::M_Diagnostic(const M_Diagnostic& other)
    : U_Ref(other),
      message(other.message),
      hiddenByPragma(other.hiddenByPragma),
      hiddenByUser(other.hiddenByUser),
      hidden(other.hidden),
      fourthFlag(other.fourthFlag),
      location(other.location),
      params(other.params)
{
}

M_Diagnostic& M_Diagnostic::operator=(const M_Diagnostic& other)
{
    if (this == &other) return *this;
    message = other.message;
    location = other.location;
    params = other.params;
    hiddenByPragma = other.hiddenByPragma;
    hiddenByUser = other.hiddenByUser;
    hidden = other.hidden;
    fourthFlag = other.fourthFlag;
    return *this;
}

M_Diagnostic::~M_Diagnostic()
{
    params.clear();
    location.reset();
}

bool M_Diagnostic::hasMsgListParam() const
{
    // dynamic_cast picks out message-list parameters; a list with no diagnostics does not count.
    return std::any_of(params.begin(), params.end(), [](const U_RefPtr<M_ParamType>& param) {
        const auto* list = dynamic_cast<const M_ParamMsgListType*>(param.get());
        return list && !list->diagnostics().empty();
    });
}

void M_Diagnostic::addStringParam(const std::string& text)
{
    // Both data and size are passed, so NUL bytes inside the text are kept.
    params.push_back(U_RefPtr<M_ParamType>(M_ParamStringType::create(text.data(), text.size())));
}

void M_Diagnostic::addStringParam(const char* text)
{
    addStringParam(std::string(text));
}

void M_Diagnostic::addConvertedStringParam(const std::string& text)
{
    addStringParam(toEncoding(text, eceEUC));
}

void M_Diagnostic::addFilenameParam(const U_Filename& file)
{
    addStringParam(toEncoding(filenameForOutput(file), eceEUC));
}

void M_Diagnostic::addNumberParam(std::uint32_t number)
{
    addStringParam(std::to_string(number));
}

void M_Diagnostic::addEntityParam(const U_RefPtr<U_EntityDisplayName>& displayName, std::uint8_t kind)
{
    params.push_back(U_RefPtr<M_ParamType>(new M_ParamEntityType(displayName, kind)));
}

void M_Diagnostic::addListParam(const std::vector<std::string>& items)
{
    params.push_back(U_RefPtr<M_ParamType>(new M_ParamListType(items)));
}

void M_Diagnostic::addListParam(std::vector<std::string>&& items)
{
    params.push_back(U_RefPtr<M_ParamType>(new M_ParamListType(std::move(items))));
}

void M_Diagnostic::addMsgListParam(std::vector<U_RefPtr<M_Diagnostic>> diagnostics)
{
    // Asked once per process: the option set does not change during a run.
    static const bool sortMessages = debugKeywordGiven("sort-messages");
    if (sortMessages) std::sort(diagnostics.begin(), diagnostics.end(), diagnosticLess);
    params.push_back(U_RefPtr<M_ParamType>(new M_ParamMsgListType(diagnostics)));
}

void M_Diagnostic::addMsgListParam(const U_RefPtr<M_Diagnostic>& diagnostic)
{
    // Builds the one-element list directly; the sort option is not consulted here.
    params.push_back(U_RefPtr<M_ParamType>(new M_ParamMsgListType({diagnostic})));
}

bool M_Diagnostic::operator==(const M_Diagnostic& other) const
{
    if (!sameLocation(location, other.location)) return false;
    if (message != other.message) return false;
    if (hiddenByPragma != other.hiddenByPragma || hiddenByUser != other.hiddenByUser
        || hidden != other.hidden || fourthFlag != other.fourthFlag)
        return false;
    if (params.size() != other.params.size()) return false;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Parameters compare only by text(), so two parameters of different kinds with equal text
        // count as equal.
        if (params[i]->text() != other.params[i]->text()) return false;
    }
    return true;
}

namespace {

// "file:line" (the HL file and line when the location has an HL location),
// then ":column" when the column is shown.
std::string placeText(const U_LocationHandle& location, bool alwaysColumn)
{
    const bool hl = location->hasHLLoc();
    const U_Filename file = hl ? locationHLFilename(location) : location->filename();
    const std::uint32_t line = hl ? locationHLLine(location) : location->line();
    std::string text = toEncoding(filenameForOutput(file), eceEUC);
    text += ":" + std::to_string(line);
    if (alwaysColumn || location->column() > 0) text += ":" + std::to_string(location->column());
    return text;
}

} // namespace

std::string locationChainText(const U_LocationHandle& location, const std::string& label,
                              std::int32_t message, LocationHasQuery has, LocationGetQuery get)
{
    std::string text;
    std::size_t levels = 0;
    U_LocationHandle current = location;
    // Each link opens a brace that closes only after the loop, so links nest and the starting
    // location itself is never printed. Example: two links give " incl {a:1:2: Msg=N #params=0
    // incl {b:3:4: Msg=N #params=0}}".
    while (current.isSet() && has(current)) {
        current = get(current);
        text += " " + label + " {";
        text += placeText(current, true);
        text += ": Msg=" + std::to_string(message) + " #params=0";
        ++levels;
    }
    text.append(levels, '}');
    return text;
}

std::string M_Diagnostic::toString() const
{
    std::string text = location.isSet() ? placeText(location, false) : std::string("nofile.cc:0");
    text += ": Msg=" + std::to_string(message) + " #params=" + std::to_string(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Example: the parameters "a" and "b" give " {a, b}"; with none there are no braces.
        text += i == 0 ? " {" : ", ";
        text += params[i]->text();
    }
    if (!params.empty()) text += "}";

    if (hiddenByPragma) text += " hidden by pragma";
    if (hiddenByUser) text += hiddenByPragma ? ", user" : " hidden by user";

    if (location.isSet()) {
        // Unlike the cached option in addMsgListParam, the keywords are asked on every call.
        if (debugKeywordGiven("showInclLoc"))
            text += locationChainText(location, "incl", 1599, locationHasInclLoc, locationInclLoc);
        if (debugKeywordGiven("showInstLoc"))
            text += locationChainText(location, "inst", 1597, locationHasInstFromLoc, locationInstFromLoc);
        if (debugKeywordGiven("showCallLoc"))
            text += locationChainText(location, "call", 1570, locationHasCalledFromLoc, locationCalledFromLoc);
    }
    return text;
}

int compareDiagnostics(const U_RefPtr<M_Diagnostic>& a, const U_RefPtr<M_Diagnostic>& b)
{
    // The same object, or two empty pointers, compare equal at once.
    if (a.get() == b.get()) return 0;
    // A missing diagnostic orders first, like a missing location.
    if (!a.isSet() || !b.isSet()) return a.isSet() ? 1 : -1;

    const int byLocation = compareLocations(a->location, b->location);
    if (byLocation != 0) return byLocation;
    // Message numbers compare as signed 32-bit values.
    if (a->message != b->message) return a->message < b->message ? -1 : 1;
    // The diagnostic with fewer parameters orders first, whatever their texts.
    if (a->params.size() != b->params.size()) return a->params.size() < b->params.size() ? -1 : 1;
    for (std::size_t i = 0; i < a->params.size(); ++i) {
        // Texts compare bytewise with std::string::compare, folded to -1 or 1.
        const int byText = a->params[i]->text().compare(b->params[i]->text());
        if (byText != 0) return byText < 0 ? -1 : 1;
    }
    return 0;
}

bool diagnosticLess(const U_RefPtr<M_Diagnostic>& a, const U_RefPtr<M_Diagnostic>& b)
{
    // Serves as the comparator of the sort in addMsgListParam.
    return compareDiagnostics(a, b) < 0;
}
