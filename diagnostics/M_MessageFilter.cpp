/*
 * Builds message filters from the integer-list options `only` and `nomsg` and keeps each list as a
 * set, so a check is two lookups. The two free functions each hold their own filter, built on
 * their first call and never rebuilt.
 */
#include "diagnostics/M_MessageFilter.h"

#include "config/commandline/CurrentCommandLine.h"
#include "config/options/C_Options.h"
#include "diagnostics/M_Diagnostic.h"

M_MessageFilter::M_MessageFilter(const std::vector<int>& only, const std::vector<int>& nomsg)
    : m_only(only.begin(), only.end()), m_nomsg(nomsg.begin(), nomsg.end())
{
}

M_MessageFilter M_MessageFilter::fromOptions(const C_Options& options)
{
    const C_OptionIntList& only = options.only();
    const C_OptionIntList& nomsg = options.nomsg();
    return M_MessageFilter(only.values(), nomsg.values());
}

M_MessageFilter M_MessageFilter::fromCurrentOptions()
{
    const C_Options* options = currentOptions();
    if (!options)
        return M_MessageFilter();
    return fromOptions(*options);
}

bool M_MessageFilter::selects(int message) const
{
    // Example: with `only` {3, 7} and `nomsg` {7}, 7 is rejected here before `only` is looked at,
    // 3 passes, and 5 fails.
    if (m_nomsg.count(message))
        return false;
    return m_only.empty() || m_only.count(message) != 0;
}

bool isMessageSelected(int message)
{
    static const M_MessageFilter filter = M_MessageFilter::fromCurrentOptions();
    return filter.selects(message);
}

bool isDiagnosticSelected(U_RefPtr<M_Diagnostic> diagnostic)
{
    static const M_MessageFilter filter = M_MessageFilter::fromCurrentOptions();
    if (!diagnostic)
        return false;
    return filter.selects(static_cast<int>(diagnostic->message));
}
