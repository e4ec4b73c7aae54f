// The memory of the objects read from a diagnostics file: chunks filled in
// order while a scope lives, given back when their last object goes, and
// objects that outlive the reading.

#include "diagnostics/M_Diagnostic.h"
#include "diagnostics/ReadArena.h"
#include "diagnostics/U_LocationData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ReadArena, ChunksGoBackWhenTheirLastObjectGoesAfterTheScope)
{
    const std::size_t before = ReadArena::chunkCount();
    std::vector<U_RefPtr<M_Diagnostic>> diagnostics;
    std::vector<U_LocationHandle> locations;
    {
        ReadArena::Scope scope;
        for (int i = 0; i < 50000; ++i) {
            U_LocationHandle location = createLocation(U_Filename("/src/a.c", "a.c"), i, 1);
            diagnostics.push_back(new M_Diagnostic(i, location));
            diagnostics.back()->params.appendText("some text", 9);
            // More than one parameter takes a block of the chunks too, and
            // one that grows lets go of the smaller block.
            if (i % 3 == 0) diagnostics.back()->params.appendText("second", 6);
            if (i % 6 == 0) diagnostics.back()->params.appendText("third", 5);
            locations.push_back(location);
        }
        EXPECT_GT(ReadArena::chunkCount(), before + 2);  // both lanes, several chunks
    }
    const std::size_t filled = ReadArena::chunkCount();
    ASSERT_EQ(diagnostics[6]->params.size(), 3u);
    EXPECT_EQ(diagnostics[6]->params[2]->text(), "third");
    EXPECT_EQ(diagnostics[7]->params.size(), 1u);
    // Diagnostics let go first to last: their chunks go back one after the
    // other, while the locations, still held, keep theirs.
    for (std::size_t i = 0; i < diagnostics.size() / 2; ++i) diagnostics[i].reset();
    const std::size_t half = ReadArena::chunkCount();
    EXPECT_LT(half, filled);
    diagnostics.clear();
    const std::size_t noDiagnostics = ReadArena::chunkCount();
    EXPECT_LT(noDiagnostics, half);
    EXPECT_GT(noDiagnostics, before);
    // The objects stayed sound all along.
    EXPECT_EQ(locationLine(locations.back()), 49999u);
    EXPECT_EQ(locationFilename(locations.back()).fullPathString().str(), "/src/a.c");
    locations.clear();
    EXPECT_EQ(ReadArena::chunkCount(), before);
}

TEST(ReadArena, ObjectsOutsideAScopeAndLargeOnesComeFromTheHeap)
{
    const std::size_t before = ReadArena::chunkCount();
    U_RefPtr<M_Diagnostic> outside(new M_Diagnostic(1));
    EXPECT_EQ(ReadArena::chunkCount(), before);
    {
        ReadArena::Scope scope;
        void* large = ReadArena::allocate(std::size_t(1) << 20, ReadArena::laneDiagnostics);
        EXPECT_EQ(ReadArena::chunkCount(), before);
        ReadArena::release(large);
        // Alignment as asked, in one chunk.
        void* odd = ReadArena::allocate(3, ReadArena::laneDiagnostics, 2);
        void* even = ReadArena::allocate(8, ReadArena::laneDiagnostics);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(odd) % 2, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(even) % 8, 0u);
        EXPECT_EQ(ReadArena::chunkCount(), before + 1);
        ReadArena::release(odd);
        ReadArena::release(even);
        // A chunk still being filled stays while its scope lives.
        EXPECT_EQ(ReadArena::chunkCount(), before + 1);
    }
    EXPECT_EQ(ReadArena::chunkCount(), before);
    ReadArena::release(nullptr);
}

TEST(ReadArena, NestedScopesFillChunksOfTheirOwn)
{
    const std::size_t before = ReadArena::chunkCount();
    U_RefPtr<M_Diagnostic> outer;
    {
        ReadArena::Scope scope;
        outer = new M_Diagnostic(1);
        {
            ReadArena::Scope inner;
            U_RefPtr<M_Diagnostic> innerOne(new M_Diagnostic(2));
            EXPECT_EQ(ReadArena::chunkCount(), before + 2);
        }
        EXPECT_EQ(ReadArena::chunkCount(), before + 1);
        U_RefPtr<M_Diagnostic> again(new M_Diagnostic(3));  // the outer chunk again
        EXPECT_EQ(ReadArena::chunkCount(), before + 1);
    }
    EXPECT_EQ(ReadArena::chunkCount(), before + 1);  // `outer` still lives
    outer.reset();
    EXPECT_EQ(ReadArena::chunkCount(), before);
}

} // namespace
