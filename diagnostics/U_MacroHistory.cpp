/*
 * Creates macro-history steps in ReadArena's locations lane and frees them back to the arena. The
 * destructor passes the step's parent and location references to a ChainRelease instead of letting
 * the members drop them.
 */
#include "diagnostics/U_MacroHistory.h"

#include "diagnostics/ReadArena.h"

#include "diagnostics/ChainRelease.h"
#include "diagnostics/U_LocationData.h"

U_MacroHistory::U_MacroHistory(const U_RefPtr<U_LocationData>& location, U_Identifier identifier,
                               const U_RefPtr<U_MacroHistory>& parent)
    : m_location(location), m_identifier(identifier), m_parent(parent)
{
}

U_MacroHistory::~U_MacroHistory()
{
    ChainRelease parts;
    parts.take(m_parent);
    parts.take(m_location);
    parts.run();
}

void* U_MacroHistory::operator new(std::size_t size)
{
    // Paired with operator delete, which gives the block back through ReadArena::release.
    return ReadArena::allocate(size, ReadArena::laneLocations);
}

void U_MacroHistory::operator delete(void* block) noexcept
{
    ReadArena::release(block);
}
