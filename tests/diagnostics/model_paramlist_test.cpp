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

namespace {

// What a list's entries are, kind and text, in order.
std::vector<std::string> kindsAndTexts(const M_ParamList& list)
{
    std::vector<std::string> out;
    for (const U_RefPtr<M_ParamType>& p : list) {
        const char* kind = dynamic_cast<const M_ParamStringType*>(p.get())  ? "text:"
                           : dynamic_cast<const M_ParamListType*>(p.get()) ? "list:"
                                                                            : "other:";
        out.push_back(kind + p->text());
    }
    return out;
}

TEST(ParamList, ParametersKeptAsBytesBecomeTheirObjectsWhenLookedAt)
{
    // Texts of every varint width of their size, NUL bytes, empty texts and
    // lists, mixed with parameters made as objects, across the switch to
    // separate storage.
    const std::string nul("x\0y", 3);
    const std::string wide(200, 'w');       // a two-byte size
    const std::string wider(20000, 'v');    // a three-byte size
    M_ParamList list;
    list.appendText(nul.data(), nul.size());
    list.push_back(textParam("object"));
    list.appendText("", 0);
    list.appendList({"a", "", std::string("b\0c", 3), wide});
    list.appendList({});
    list.appendText(wide.data(), wide.size());
    list.appendText(wider.data(), wider.size());
    EXPECT_EQ(list.size(), 7u);

    const std::vector<std::string> expected = {"text:" + nul,
                                               "text:object",
                                               "text:",
                                               "list:List={a,," + std::string("b\0c", 3) + "," + wide + "}",
                                               "list:List={}",
                                               "text:" + wide,
                                               "text:" + wider};
    const M_ParamList& seen = list;
    EXPECT_EQ(kindsAndTexts(seen), expected);
    // Made once: looking again gives the same objects.
    M_ParamType* first = list[0].get();
    EXPECT_EQ(list[0].get(), first);
    EXPECT_EQ(first->refCount(), 1u);

    M_ParamList copy;
    copy.appendText("gone", 4);
    copy = list;
    EXPECT_EQ(kindsAndTexts(copy), expected);
    EXPECT_EQ(copy[0].get(), first);
}

TEST(ParamList, ParametersKeptAsBytesAreCopiedAndClearedUnseen)
{
    M_ParamList list;
    list.appendText("one", 3);
    list.appendList({"two"});
    M_ParamList copy(list);  // copying looks at the entries of the source
    EXPECT_EQ(kindsAndTexts(copy), (std::vector<std::string>{"text:one", "list:List={two}"}));

    M_ParamList cleared;
    for (int i = 0; i < 5; ++i) cleared.appendText("t", 1);
    cleared.clear();  // never looked at: the bytes are let go as they are
    EXPECT_TRUE(cleared.empty());
    cleared.appendText("again", 5);
    EXPECT_EQ(kindsAndTexts(cleared), std::vector<std::string>{"text:again"});
    // A list destroyed without ever being looked at lets go of its records
    // (checked by the sanitizer builds).
    M_ParamList unseen;
    unseen.appendText("t", 1);
    unseen.appendList({"u", "v", "w"});
    unseen.push_back(textParam("object"));
}

} // namespace
