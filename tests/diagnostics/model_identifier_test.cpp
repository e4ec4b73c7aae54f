// Identifier pool: interning identity, storage growth and recovery after a
// failed allocation; macro histories and entity display names.

#include "diagnostics/StringPool.h"
#include "diagnostics/U_EntityDisplayName.h"
#include "diagnostics/U_MacroHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The replacement operators below pair malloc with free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Allocation failure injection: while armed, the n-th allocation from now
// throws std::bad_alloc.
namespace {
int g_allocationsUntilFailure = -1;
}

void* operator new(std::size_t size)
{
    if (g_allocationsUntilFailure >= 0 && g_allocationsUntilFailure-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(StringPool, EqualTextsGiveOnePointerAndDifferentTextsDifferentOnes)
{
    StringPool& pool = StringPool::instance();
    const std::string text = "MACRO_NAME";
    U_Identifier first = pool.intern(text.c_str());
    U_Identifier second = pool.intern(std::string(text).c_str()); // another buffer, same bytes
    EXPECT_EQ(first, second);
    EXPECT_NE(static_cast<const void*>(first), static_cast<const void*>(text.c_str()));
    EXPECT_STREQ(first, "MACRO_NAME");

    struct Case {
        const char* a;
        const char* b;
    };
    const Case differing[] = {
        {"abc", "abd"},   // one byte differs
        {"abc", "abcd"},  // one more character
        {"abc", "ab"},    // one less
        {"abc", "ABC"},   // identifiers are case-sensitive
        {"a\x80", "a\x81"}, // high bytes compare exactly
    };
    for (const Case& c : differing) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        U_Identifier a = pool.intern(c.a);
        U_Identifier b = pool.intern(c.b);
        EXPECT_NE(a, b);
        EXPECT_STREQ(a, c.a);
        EXPECT_STREQ(b, c.b);
        EXPECT_EQ(a, pool.intern(c.a));
    }
}

TEST(StringPool, EmptyTextIsStoredAtCreation)
{
    StringPool& pool = StringPool::instance();
    U_Identifier empty = pool.intern("");
    EXPECT_EQ(empty, pool.intern(""));
    EXPECT_EQ(empty[0], '\0');
    // Finishing an empty pending key gives the same copy.
    EXPECT_EQ(empty, pool.internPending());
}

TEST(StringPool, AppendBuildsTheSameIdentifierAsIntern)
{
    StringPool& pool = StringPool::instance();
    pool.append('x');
    pool.append("_y");
    pool.append('z');
    U_Identifier built = pool.internPending();
    EXPECT_EQ(built, pool.intern("x_yz"));
    // The pending key was consumed: the next intern is not prefixed.
    EXPECT_STREQ(pool.intern("next"), "next");
}

TEST(StringPool, LongTextsLeaveEarlierIdentifiersValid)
{
    StringPool& pool = StringPool::instance();
    std::vector<std::pair<std::string, U_Identifier>> earlier;
    for (int i = 0; i < 2000; ++i) {
        std::string text = "id_" + std::to_string(i);
        earlier.emplace_back(text, pool.intern(text.c_str()));
    }
    const std::string longer(40, 'L');   // longer than the first chunk of the old design
    const std::string huge(1 << 20, 'H'); // 1 MB: must not cost quadratic copying
    U_Identifier l = pool.intern(longer.c_str());
    U_Identifier h = pool.intern(huge.c_str());
    EXPECT_EQ(longer, l);
    EXPECT_EQ(std::strlen(h), huge.size());
    EXPECT_EQ(h, pool.intern(huge.c_str()));
    for (const auto& entry : earlier) {
        EXPECT_EQ(entry.first, entry.second);
        EXPECT_EQ(entry.second, pool.intern(entry.first.c_str()));
    }
}

TEST(StringPool, FailedInternLeavesNoPendingBytes)
{
    StringPool& pool = StringPool::instance();
    U_Identifier expected = pool.intern("after_failure");
    const std::string big(3 << 20, 'q'); // larger than any key before: the pending buffer must grow
    g_allocationsUntilFailure = 0;
    EXPECT_THROW(pool.intern(big.c_str()), std::bad_alloc);
    g_allocationsUntilFailure = -1;
    EXPECT_EQ(expected, pool.intern("after_failure"));

    // A failure while storing a new key (not while appending) discards it too.
    pool.append("half_");
    const std::size_t before = pool.size();
    g_allocationsUntilFailure = 0;
    bool threw = false;
    try {
        pool.internPending();
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    g_allocationsUntilFailure = -1;
    if (threw) {
        EXPECT_EQ(before, pool.size());
    }
    EXPECT_EQ(expected, pool.intern("after_failure"));
}

TEST(MacroHistory, ChainSharesItsNodesAndEndsWithAnEmptyParent)
{
    U_Identifier a = StringPool::instance().intern("A");
    U_Identifier b = StringPool::instance().intern("B");
    U_RefPtr<U_MacroHistory> last(new U_MacroHistory(U_RefPtr<U_LocationData>(), b, U_RefPtr<U_MacroHistory>()));
    U_RefPtr<U_MacroHistory> first(new U_MacroHistory(U_RefPtr<U_LocationData>(), a, last));
    EXPECT_FALSE(last->parent().isSet());
    EXPECT_EQ(first->parent(), last);
    EXPECT_EQ(first->identifier(), a);
    EXPECT_EQ(last->refCount(), 2u);
    first.reset();
    EXPECT_EQ(last->refCount(), 1u);
}

TEST(MacroHistory, ReleasingAMillionStepChainDoesNotRecurse)
{
    U_Identifier m = StringPool::instance().intern("M");
    U_RefPtr<U_MacroHistory> head;
    for (int i = 0; i < 1000000; ++i)
        head = U_RefPtr<U_MacroHistory>(new U_MacroHistory(U_RefPtr<U_LocationData>(), m, head));
    head.reset(); // would overflow the stack if each node released the next recursively
    SUCCEED();
}

TEST(EntityDisplayName, EveryFormIsTheOneText)
{
    for (const std::string text : {"", "ns::Type<int>"}) {
        U_RefPtr<U_EntityDisplayName> name = makeObjectDisplayName(text);
        EXPECT_EQ(text, name->name());
        EXPECT_EQ(text, name->kindName());
        EXPECT_EQ(text, name->aliasName());
        EXPECT_EQ(text, name->aliasKindName());
        EXPECT_EQ(text, name->extraName());
    }
}

} // namespace
