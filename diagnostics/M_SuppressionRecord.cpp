/*
 * Stores the six given values in the record's fields in declaration order; m_extraText has no
 * initialiser here and keeps its default.
 */
#include "diagnostics/M_SuppressionRecord.h"

M_SuppressionRecord::M_SuppressionRecord(std::uint32_t kind, const U_LocationHandle& location,
                                         const std::string& tag, const M_MessagePairs& messages,
                                         const U_LocationHandle& coveredLocation,
                                         const U_LocationHandle& coveredEndLocation)
    : m_kind(kind),
      m_location(location),
      m_tag(tag),
      m_messages(messages),
      m_coveredLocation(coveredLocation),
      m_coveredEndLocation(coveredEndLocation)
{
}

M_SuppressionRecord::~M_SuppressionRecord() = default;
