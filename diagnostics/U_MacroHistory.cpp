#include "diagnostics/U_MacroHistory.h"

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
