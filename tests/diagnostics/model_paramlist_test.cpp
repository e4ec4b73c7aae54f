// The parameter list of a diagnostic: order, copies, reassignment and
// clearing across the switch from in-place to separate storage.

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/M_ParamType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

U_RefPtr<M_ParamType> textParam(const std::string& text)
{
    return U_RefPtr<M_ParamType>(new M_ParamStringType(text));
}

std::vector<std::string> texts(const M_ParamList& list)
{
    std::vector<std::string> out;
    for (const U_RefPtr<M_ParamType>& p : list) out.push_back(p->text());
    return out;
}

TEST(ParamList, KeepsOrderAndSharesOnCopyForEverySize)
{
    for (int size = 0; size <= 6; ++size) {
        M_ParamList list;
        std::vector<std::string> expected;
        std::vector<U_RefPtr<M_ParamType>> held;
        for (int i = 0; i < size; ++i) {
            expected.push_back("p" + std::to_string(i));
            held.push_back(textParam(expected.back()));
            list.push_back(held.back());
        }
        EXPECT_EQ(list.size(), static_cast<std::size_t>(size));
        EXPECT_EQ(texts(list), expected);

        M_ParamList copy(list);
        EXPECT_EQ(texts(copy), expected);
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(copy[i].get(), held[i].get());
            EXPECT_EQ(held[i]->refCount(), 3u); // held, list, copy
        }

        M_ParamList assigned;
        assigned.push_back(textParam("old"));
        assigned = list;
        EXPECT_EQ(texts(assigned), expected);
        const M_ParamList& itself = assigned;
        assigned = itself; // self-assignment keeps everything
        EXPECT_EQ(texts(assigned), expected);

        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(texts(copy), expected);
        list.push_back(textParam("again"));
        EXPECT_EQ(texts(list), std::vector<std::string>{"again"});
    }
}

TEST(ParamList, TextParametersMadeInPlaceKeepEmbeddedNuls)
{
    const std::string text("a\0b", 3);
    U_RefPtr<M_ParamType> inPlace(M_ParamStringType::create(text.data(), text.size()));
    U_RefPtr<M_ParamType> separate(new M_ParamStringType(text));
    EXPECT_EQ(inPlace->text(), separate->text());
    U_RefPtr<M_ParamType> empty(M_ParamStringType::create("", 0));
    EXPECT_EQ(empty->text(), "");
}

} // namespace
