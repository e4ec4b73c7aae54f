#pragma once
// One step of a macro expansion history: the location of the step, the macro
// name and the next step (empty at the end of the chain). Immutable; nodes
// are shared, so several histories may end in the same nodes.

#include "core/U_Ref.h"
#include <cstddef>

#include "diagnostics/U_Identifier.h"

class U_LocationData;
class ChainRelease;

class U_MacroHistory : public U_Ref {
public:
    // Takes one reference to the location and to the parent (which may be
    // empty). Fails only with the standard allocation error.
    U_MacroHistory(const U_RefPtr<U_LocationData>& location, U_Identifier identifier,
                   const U_RefPtr<U_MacroHistory>& parent);
    // Lets go of the parent, then of the location. A long chain is released
    // step by step, not by nested destructor calls.
    ~U_MacroHistory() override;

    U_MacroHistory(const U_MacroHistory&) = delete;
    U_MacroHistory& operator=(const U_MacroHistory&) = delete;

    const U_RefPtr<U_LocationData>& location() const { return m_location; }
    U_Identifier identifier() const { return m_identifier; }
    const U_RefPtr<U_MacroHistory>& parent() const { return m_parent; }

    // Steps come from the diagnostics file's reader; see ReadArena.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

private:
    friend class ChainRelease;

    U_RefPtr<U_LocationData> m_location;
    U_Identifier m_identifier;
    U_RefPtr<U_MacroHistory> m_parent;
};

// Users of a history also use its locations: complete the type for them.
#include "diagnostics/U_LocationData.h"
