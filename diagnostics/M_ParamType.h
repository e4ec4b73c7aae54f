#pragma once
// The parameters of a diagnostic: the values that fill its message text.
// Four kinds: a text, an entity (a display name with a kind byte), a list of
// texts, and a list of nested diagnostics. Parameters are shared and never
// changed once made.

#include "core/U_Ref.h"
#include "diagnostics/U_EntityDisplayName.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class M_Diagnostic;
class M_ParamTypeNav;

class M_ParamType : public U_Ref {
public:
    ~M_ParamType() override = default;
    // The text form of the parameter (empty for the base).
    virtual std::string text() const;
    // Calls the visitor operation of the parameter's kind with the parameter.
    virtual void accept(M_ParamTypeNav& visitor) const = 0;
};

// A text; its text form is the text itself.
class M_ParamStringType : public M_ParamType {
public:
    // Holds a copy of the text in a block of its own.
    explicit M_ParamStringType(const std::string& text);
    // A new parameter holding a copy of the `size` bytes at `data` (NUL bytes
    // included) in the same block as itself: one allocation in place of two,
    // which matters when a file brings a million of them. Fails only with the
    // standard allocation error.
    static M_ParamStringType* create(const char* data, std::size_t size);
    ~M_ParamStringType() override;

    M_ParamStringType(const M_ParamStringType&) = delete;
    M_ParamStringType& operator=(const M_ParamStringType&) = delete;

    std::string text() const override { return std::string(data(), size()); }
    void accept(M_ParamTypeNav& visitor) const override;

    // Every instance, whichever way it was made, is freed through these; see
    // ReadArena.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

private:
    struct InPlace {};
    // The text's bytes follow the object in its block (see create).
    M_ParamStringType(InPlace, const char* data, std::size_t size);

    // Made by create, the text follows the object and m_word holds its size
    // shifted left by one, with bit 0 set. Made by the public constructor,
    // m_word points to a block of its own: the size, then the text (bit 0
    // clear, the block being aligned). The text is NUL-terminated either way.
    bool inPlace() const { return (m_word & 1) != 0; }
    const char* data() const
    {
        return inPlace() ? reinterpret_cast<const char*>(this + 1)
                         : reinterpret_cast<const char*>(m_word) + sizeof(std::size_t);
    }
    std::size_t size() const
    {
        return inPlace() ? static_cast<std::size_t>(m_word >> 1)
                         : *reinterpret_cast<const std::size_t*>(m_word);
    }

    std::uintptr_t m_word;
};

// An entity; its text form is "Entity={A,B}" with the display name's plain
// and alias forms (kind byte 0), or its kind and alias-kind forms.
class M_ParamEntityType : public M_ParamType {
public:
    M_ParamEntityType(const U_RefPtr<U_EntityDisplayName>& displayName, std::uint8_t kind)
        : m_displayName(displayName), m_kind(kind)
    {
    }
    const U_RefPtr<U_EntityDisplayName>& displayName() const { return m_displayName; }
    std::uint8_t kind() const { return m_kind; }
    std::string text() const override;
    void accept(M_ParamTypeNav& visitor) const override;

private:
    U_RefPtr<U_EntityDisplayName> m_displayName;
    std::uint8_t m_kind;
};

// A list of texts; its text form is "List={" + the items joined by "," + "}".
class M_ParamListType : public M_ParamType {
public:
    explicit M_ParamListType(const std::vector<std::string>& items) : m_items(items) {}
    // Takes the items over.
    explicit M_ParamListType(std::vector<std::string>&& items) : m_items(std::move(items)) {}
    const std::vector<std::string>& items() const { return m_items; }
    std::string text() const override;
    void accept(M_ParamTypeNav& visitor) const override;

private:
    std::vector<std::string> m_items;
};

// A list of nested diagnostics; its text form is "MsgList={" + their text
// forms joined by " ; " + "}". It keeps its diagnostics alive.
class M_ParamMsgListType : public M_ParamType {
public:
    explicit M_ParamMsgListType(const std::vector<U_RefPtr<M_Diagnostic>>& diagnostics);
    M_ParamMsgListType(const M_ParamMsgListType& other);
    M_ParamMsgListType& operator=(const M_ParamMsgListType& other);
    ~M_ParamMsgListType() override;
    const std::vector<U_RefPtr<M_Diagnostic>>& diagnostics() const { return m_diagnostics; }
    std::string text() const override;
    void accept(M_ParamTypeNav& visitor) const override;

private:
    std::vector<U_RefPtr<M_Diagnostic>> m_diagnostics;
};

// Visitor over the parameter kinds. Each kind's operation calls
// visitDefault, which does nothing; a concrete visitor overrides what it needs.
class M_ParamTypeNav {
public:
    virtual ~M_ParamTypeNav() = default;
    virtual void visitMsgList(const M_ParamMsgListType& param);
    virtual void visitList(const M_ParamListType& param);
    virtual void visitEntity(const M_ParamEntityType& param);
    virtual void visitString(const M_ParamStringType& param);
    virtual void visitDefault(const M_ParamType& param);
};
