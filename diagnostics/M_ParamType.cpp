/*
 * Implements the four parameter kinds and the default visitor. Each kind's accept calls the
 * matching visitor operation, and the base visitor routes every operation to visitDefault, so a
 * visitor overrides only the kinds it handles. A text parameter keeps its bytes either in a
 * separate block reached through m_word or directly after the object, and bit 0 of m_word tells
 * which. The object itself always comes from ReadArena through the class's operator new.
 */
#include "diagnostics/M_ParamType.h"

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/ReadArena.h"

#include <cstring>
#include <limits>
#include <new>

std::string M_ParamType::text() const
{
    return std::string();
}

// The word count rounds up. With 8-byte words, a 7-byte text takes 1 + 15/8 = 2 words: one for the
// size, and 8 bytes for 7 bytes plus NUL. An 8-byte text takes 1 + 16/8 = 3.
M_ParamStringType::M_ParamStringType(const std::string& text) : m_word(0)
{
    // Aligned for the size at its start, which keeps bit 0 of its address clear.
    std::size_t* block = new std::size_t[1 + (text.size() + sizeof(std::size_t)) / sizeof(std::size_t)];
    *block = text.size();
    char* bytes = reinterpret_cast<char*>(block + 1);
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    m_word = reinterpret_cast<std::uintptr_t>(block);
}

// m_word packs the size above the flag bit: size 5 gives (5 << 1) | 1 = 11. this + 1 is the first
// byte after the object in the block that create allocated.
M_ParamStringType::M_ParamStringType(InPlace, const char* data, std::size_t size)
    : m_word((static_cast<std::uintptr_t>(size) << 1) | 1)
{
    char* bytes = reinterpret_cast<char*>(this + 1);
    if (size > 0) std::memcpy(bytes, data, size);
    bytes[size] = '\0';
}

M_ParamStringType* M_ParamStringType::create(const char* data, std::size_t size)
{
    // A size that does not fit beside the flag bit cannot be a text in memory.
    if (size > (std::numeric_limits<std::uintptr_t>::max() >> 1) - sizeof(M_ParamStringType) - 1)
        throw std::bad_alloc();
    // Unqualified operator new inside the class finds the class's own, so the block comes from
    // ReadArena and is later freed by the class's operator delete. The limit checked above also
    // keeps the object size plus text plus NUL from wrapping.
    void* block = operator new(sizeof(M_ParamStringType) + size + 1);
    // Construction cannot fail: it only copies bytes into the block.
    return ::new (block) M_ParamStringType(InPlace(), data, size);
}

M_ParamStringType::~M_ParamStringType()
{
    // An in-place text lives in the object's own block and goes with it; only a separate block is
    // deleted here.
    if (!inPlace()) delete[] reinterpret_cast<std::size_t*>(m_word);
}

void* M_ParamStringType::operator new(std::size_t size)
{
    return ReadArena::allocate(size, ReadArena::laneDiagnostics);
}

void M_ParamStringType::operator delete(void* block) noexcept
{
    ReadArena::release(block);
}

void M_ParamStringType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitString(*this);
}

std::string M_ParamEntityType::text() const
{
    const bool kindSet = m_kind != 0;
    std::string first;
    std::string second;
    // An unset display name yields "Entity={,}".
    if (m_displayName.isSet()) {
        first = kindSet ? m_displayName->kindName() : m_displayName->name();
        second = kindSet ? m_displayName->aliasKindName() : m_displayName->aliasName();
    }
    return "Entity={" + first + "," + second + "}";
}

void M_ParamEntityType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitEntity(*this);
}

std::string M_ParamListType::text() const
{
    std::string result = "List={";
    // Items "a" and "b" give "List={a,b}"; no items give "List={}".
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0) result += ",";
        result += m_items[i];
    }
    return result + "}";
}

void M_ParamListType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitList(*this);
}

M_ParamMsgListType::M_ParamMsgListType(const std::vector<U_RefPtr<M_Diagnostic>>& diagnostics)
    : m_diagnostics(diagnostics)
{
}

M_ParamMsgListType::M_ParamMsgListType(const M_ParamMsgListType& other)
    : M_ParamType(other), m_diagnostics(other.m_diagnostics)
{
}

M_ParamMsgListType& M_ParamMsgListType::operator=(const M_ParamMsgListType& other)
{
    m_diagnostics = other.m_diagnostics;
    return *this;
}

M_ParamMsgListType::~M_ParamMsgListType() = default;

std::string M_ParamMsgListType::text() const
{
    std::string result = "MsgList={";
    for (std::size_t i = 0; i < m_diagnostics.size(); ++i) {
        if (i > 0) result += " ; ";
        // An unset entry adds no text but keeps its separator: with two entries, the first unset,
        // the result starts "MsgList={ ; " and goes on with the second's text.
        if (m_diagnostics[i].isSet()) result += m_diagnostics[i]->toString();
    }
    return result + "}";
}

void M_ParamMsgListType::accept(M_ParamTypeNav& visitor) const
{
    visitor.visitMsgList(*this);
}

// Each kind's operation falls through to visitDefault unless a subclass overrides it.
void M_ParamTypeNav::visitMsgList(const M_ParamMsgListType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitList(const M_ParamListType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitEntity(const M_ParamEntityType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitString(const M_ParamStringType& param)
{
    visitDefault(param);
}

void M_ParamTypeNav::visitDefault(const M_ParamType&)
{
}
