// Pragma table against a plain model: every message number keeps a region
// list of its own. A pragma for a message, a range or all messages applies
// to the current list of every number it names (the all-messages list is
// what a number without entry starts from). Random pragma sequences must
// leave the splitting table answering exactly like that model, and keep its
// own shape sound: sorted entries, ranges with first < last that overlap
// neither each other nor a per-message number.

#include "diagnostics/PragmaRegion.h"
#include "diagnostics/PragmaRegionTable.h"
#include "diagnostics/U_LocationData.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The numbers the model follows: some at both ends of int and around 0.
const std::vector<int> kNumbers = {INT_MIN, INT_MIN + 1, INT_MIN + 2, -2, -1, 0, 1, 2,
                                   INT_MAX - 2, INT_MAX - 1, INT_MAX};

class Model {
public:
    PragmaRegionList& listOf(int message)
    {
        auto it = m_lists.find(message);
        if (it == m_lists.end()) it = m_lists.emplace(message, m_all).first;
        return it->second;
    }
    void message(int m, const LocationChain& c, bool s) { applyPragma(listOf(m), c, s); }
    void range(int first, int last, const LocationChain& c, bool s)
    {
        for (int m : kNumbers)
            if (first <= m && m <= last) applyPragma(listOf(m), c, s);
    }
    void all(const LocationChain& c, bool s)
    {
        for (auto& entry : m_lists) applyPragma(entry.second, c, s);
        applyPragma(m_all, c, s);
    }
    bool hidden(int m, const LocationChain& c)
    {
        auto it = m_lists.find(m);
        return regionListContains(c, it == m_lists.end() ? m_all : it->second);
    }

private:
    // Numbers that got a pragma of their own; the others follow m_all.
    std::map<int, PragmaRegionList> m_lists;
    PragmaRegionList m_all;
};

U_LocationHandle line(std::uint32_t n) { return createLocation(U_Filename("/model/main.c", "main.c"), n, 0); }

std::string shapeProblem(const PragmaRegionTable& table)
{
    const auto& messages = table.messageEntries();
    const auto& ranges = table.rangeEntries();
    for (std::size_t i = 1; i < messages.size(); ++i)
        if (messages[i - 1].message >= messages[i].message) return "message entries out of order";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first >= ranges[i].last) return "range without first < last";
        if (i > 0 && ranges[i - 1].last >= ranges[i].first) return "ranges overlap or are out of order";
        for (const auto& m : messages)
            if (ranges[i].first <= m.message && m.message <= ranges[i].last) return "range holds a message entry";
    }
    return "";
}

TEST(PragmaTableModel, RandomSequencesAnswerLikeOneListPerNumber)
{
    std::mt19937 random(20261212);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 400; ++round) {
        PragmaRegionTable table;
        Model model;
        std::string log;
        const std::size_t count = 1 + pick(10);
        for (std::size_t step = 0; step < count; ++step) {
            const std::uint32_t at = static_cast<std::uint32_t>(2 * step + 2);
            const LocationChain chain = locationChain(line(at));
            const bool suppress = pick(3) != 0;
            switch (pick(3)) {
            case 0: {
                const int m = kNumbers[pick(kNumbers.size())];
                table.addMessageRegion(m, line(at), suppress);
                model.message(m, chain, suppress);
                log += " msg(" + std::to_string(m);
                break;
            }
            case 1: {
                int first = kNumbers[pick(kNumbers.size())];
                int last = kNumbers[pick(kNumbers.size())];
                if (last < first) std::swap(first, last);
                table.addRangeRegion(first, last, line(at), suppress);
                model.range(first, last, chain, suppress);
                log += " range(" + std::to_string(first) + ".." + std::to_string(last);
                break;
            }
            default:
                table.addAllRegion(line(at), suppress);
                model.all(chain, suppress);
                log += " all(";
                break;
            }
            log += suppress ? ",on)" : ",off)";
            ASSERT_EQ("", shapeProblem(table)) << log;
        }
        for (int m : kNumbers) {
            for (std::uint32_t at = 1; at <= 2 * count + 2; ++at) {
                ASSERT_EQ(model.hidden(m, locationChain(line(at))), table.isHidden(m, line(at)))
                    << "message " << m << " at line " << at << " after" << log;
            }
        }
    }
}

} // namespace
