#pragma once
// The text under which an entity (an instantiated entity, or an entity
// parameter of a diagnostic) is shown, in five forms. Immutable and shared.

#include "core/U_Ref.h"

#include <string>

class U_EntityDisplayName : public U_Ref {
public:
    ~U_EntityDisplayName() override = default;

    // The plain form.
    virtual std::string name() const = 0;
    // The form for an entity parameter whose kind byte is set.
    virtual std::string kindName() const = 0;
    // The form shown when option showalias is on.
    virtual std::string aliasName() const = 0;
    // The form shown when showalias is on and the kind byte is set.
    virtual std::string aliasKindName() const = 0;
    // A fifth form that nothing asks for.
    virtual std::string extraName() const = 0;
};

// A display name with one text that serves as all five forms. Every display
// name of a run is one of these.
class ObjectDisplayName : public U_EntityDisplayName {
public:
    explicit ObjectDisplayName(std::string text) : m_text(std::move(text)) {}

    std::string name() const override { return m_text; }
    std::string kindName() const override { return name(); }
    std::string aliasName() const override { return name(); }
    std::string aliasKindName() const override { return name(); }
    std::string extraName() const override { return name(); }

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// A new ObjectDisplayName holding a copy of the text; fails only with the
// standard allocation error.
inline U_RefPtr<U_EntityDisplayName> makeObjectDisplayName(const std::string& text)
{
    return U_RefPtr<U_EntityDisplayName>(new ObjectDisplayName(text));
}
