#pragma once
// One suppression as the diagnostics file carries it: which message numbers
// are suppressed at which place, and a tag naming the origin of the
// suppression. Never changed after construction.

#include "core/U_Ref.h"
#include "diagnostics/U_LocationData.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using M_MessagePairs = std::vector<std::pair<std::string, std::string>>;

class M_SuppressionRecord : public U_Ref {
public:
    // Copies every argument (the location handles are shared, and may be
    // empty); the extra text is empty. Fails only with the standard
    // allocation error.
    M_SuppressionRecord(std::uint32_t kind, const U_LocationHandle& location, const std::string& tag,
                        const M_MessagePairs& messages, const U_LocationHandle& coveredLocation,
                        const U_LocationHandle& coveredEndLocation);
    // Releases the fields in reverse order.
    ~M_SuppressionRecord() override;

    // The file stores the low byte; records that the run makes have kind 2.
    std::uint32_t kind() const { return m_kind; }
    // The place the suppression was made for.
    const U_LocationHandle& location() const { return m_location; }
    // The origin ("BLSup" in every record the run makes).
    const std::string& tag() const { return m_tag; }
    // The message pairs, in order.
    const M_MessagePairs& messages() const { return m_messages; }
    // The place the suppression applies to.
    const U_LocationHandle& coveredLocation() const { return m_coveredLocation; }
    // Optional end of the covered place; empty when there is none.
    const U_LocationHandle& coveredEndLocation() const { return m_coveredEndLocation; }
    const std::string& extraText() const { return m_extraText; }

private:
    std::uint32_t m_kind;
    U_LocationHandle m_location;
    std::string m_tag;
    M_MessagePairs m_messages;
    U_LocationHandle m_coveredLocation;
    U_LocationHandle m_coveredEndLocation;
    std::string m_extraText;
};
