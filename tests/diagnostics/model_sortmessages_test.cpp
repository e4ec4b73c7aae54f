// With "sort-messages" among the values of option `debug` when the first
// message list is made, the nested diagnostics stand sorted. The answer is
// kept for the process, so this runs as a program of its own.

#include "diagnostics/M_Diagnostic.h"

#include "model_debug_keywords.h"

#include <gtest/gtest.h>

namespace {

using DiagPtr = U_RefPtr<M_Diagnostic>;

DiagPtr diag(std::int32_t message, const char* path, std::uint32_t line, const char* text = nullptr)
{
    DiagPtr d(new M_Diagnostic(message, createLocation(U_Filename(path, path), line, 0)));
    if (text) d->addStringParam(text);
    return d;
}

TEST(SortMessages, NestedDiagnosticsStandSortedByPlaceNumberCountAndTexts)
{
    setDebugKeywordsForTest({"sort-messages"});
    M_Diagnostic outer(1);
    outer.addMsgListParam(std::vector<DiagPtr>{
        diag(5, "/s/b.c", 1), diag(12, "/s/a.c", 2), diag(5, "/s/a.c", 2, "p"), diag(5, "/s/a.c", 2),
        diag(3, "/s/a.c", 9)});
    // The single-diagnostic form never sorts (nothing to sort), and the
    // answer stays even when the keyword goes.
    setDebugKeywordsForTest({});
    outer.addMsgListParam(std::vector<DiagPtr>{diag(2, "/s/b.c", 1), diag(1, "/s/a.c", 1)});
    EXPECT_EQ("nofile.cc:0: Msg=1 #params=2 {MsgList={"
              "/s/a.c:2: Msg=5 #params=0 ; /s/a.c:2: Msg=5 #params=1 {p} ; /s/a.c:2: Msg=12 #params=0 ; "
              "/s/a.c:9: Msg=3 #params=0 ; /s/b.c:1: Msg=5 #params=0}, "
              "MsgList={/s/a.c:1: Msg=1 #params=0 ; /s/b.c:1: Msg=2 #params=0}}",
              outer.toString());
}

} // namespace
