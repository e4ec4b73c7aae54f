#include "diagnostics/ChainRelease.h"

#include "diagnostics/U_LocationData.h"
#include "diagnostics/U_MacroHistory.h"

void ChainRelease::take(U_RefPtr<U_LocationData>& part) noexcept
{
    if (!part.isSet()) return;
    if (part->refCount() > 1) {
        part.reset(); // others still hold it: nothing is destroyed now
        return;
    }
    try {
        m_locations.push_back(std::move(part));
    } catch (...) {
        part.reset(); // out of memory: release directly, as plain ownership would
    }
}

void ChainRelease::take(U_RefPtr<U_MacroHistory>& part) noexcept
{
    if (!part.isSet()) return;
    if (part->refCount() > 1) {
        part.reset();
        return;
    }
    try {
        m_histories.push_back(std::move(part));
    } catch (...) {
        part.reset();
    }
}

void ChainRelease::run() noexcept
{
    while (!m_locations.empty() || !m_histories.empty()) {
        if (!m_locations.empty()) {
            U_RefPtr<U_LocationData> location(std::move(m_locations.back()));
            m_locations.pop_back();
            // The list holds only last references: empty the location first,
            // so that its destructor has nothing left to release.
            U_LocationData* dying = location.get();
            if (U_LocationData::ContextPart* context = dying->contextPart()) {
                take(context->calledFrom);
                if (context->inst) take(context->inst->instFrom);
                take(context->macroHist);
                take(context->inclLoc);
            }
        } else {
            U_RefPtr<U_MacroHistory> step(std::move(m_histories.back()));
            m_histories.pop_back();
            U_MacroHistory* dying = step.get();
            take(dying->m_parent);
            take(dying->m_location);
        }
    }
}
