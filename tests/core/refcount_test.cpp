#include "core/U_CountedPtr.h"
#include "core/U_Ref.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : U_Ref {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

struct Plain {
    explicit Plain(int* destroyed) : destroyed(destroyed) {}
    ~Plain() { ++*destroyed; }
    int* destroyed;
};

TEST(RefPtr, CountsOwnersAndDestroysAtZero)
{
    int destroyed = 0;
    Tracked* raw = new Tracked(&destroyed);
    EXPECT_EQ(raw->refCount(), 0u);
    {
        U_RefPtr<Tracked> a(raw);
        EXPECT_EQ(raw->refCount(), 1u);
        {
            U_RefPtr<Tracked> b = a;
            EXPECT_EQ(raw->refCount(), 2u);
            EXPECT_TRUE(a == b);
        }
        EXPECT_EQ(raw->refCount(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, SelfAndSameObjectAssignmentKeepTheObject)
{
    int destroyed = 0;
    U_RefPtr<Tracked> a(new Tracked(&destroyed));
    U_RefPtr<Tracked>& alias = a;
    a = alias;
    EXPECT_EQ(a->refCount(), 1u);
    a = a.get();
    EXPECT_EQ(a->refCount(), 1u);
    U_RefPtr<Tracked> b = a;
    a = b;
    EXPECT_EQ(a->refCount(), 2u);
    EXPECT_EQ(destroyed, 0);
}

TEST(RefPtr, AssignmentLetsTheOldObjectGo)
{
    int first = 0, second = 0;
    U_RefPtr<Tracked> a(new Tracked(&first));
    a = new Tracked(&second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    a = nullptr;
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(a.isSet());
    a.reset(); // letting go of an empty pointer does nothing
}

TEST(RefPtr, NullPointerIsEmptyAndOrdersFirst)
{
    int destroyed = 0;
    U_RefPtr<Tracked> empty(static_cast<Tracked*>(nullptr));
    U_RefPtr<Tracked> held(new Tracked(&destroyed));
    EXPECT_FALSE(empty.isSet());
    EXPECT_TRUE(empty < held);
    EXPECT_FALSE(held < empty);
    EXPECT_TRUE(empty == U_RefPtr<Tracked>());
}

TEST(RefPtr, CopiedObjectStartsUnownedWithMarker)
{
    int destroyed = 0;
    U_RefPtr<Tracked> a(new Tracked(&destroyed));
    U_RefPtr<Tracked> b = a;
    Tracked copy(*a);
    EXPECT_EQ(copy.refCount(), 0u);
    EXPECT_EQ(copy.marker(), 4711u);
    EXPECT_EQ(a->refCount(), 2u);
}

TEST(RefPtr, MoveAssignmentTransfersWithoutCountChange)
{
    int destroyed = 0;
    U_RefPtr<Tracked> a(new Tracked(&destroyed));
    U_RefPtr<Tracked> b;
    b = std::move(a);
    EXPECT_FALSE(a.isSet());
    EXPECT_EQ(b->refCount(), 1u);
}

TEST(CountedPtr, DestroysObjectExactlyOnce)
{
    int destroyed = 0;
    {
        U_CountedPtr<Plain> a(new Plain(&destroyed));
        U_CountedPtr<Plain> b(a);
        U_CountedPtr<Plain> c;
        c = b;
        EXPECT_EQ(a.useCount(), 3u);
        c = a; // same block: no change
        EXPECT_EQ(a.useCount(), 3u);
        EXPECT_TRUE(a == c);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedPtr, NullObjectHasBlockButIsNotSet)
{
    U_CountedPtr<Plain> a(nullptr);
    EXPECT_FALSE(a.isSet());
    EXPECT_EQ(a.useCount(), 1u);
    U_CountedPtr<Plain> empty;
    EXPECT_FALSE(empty.isSet());
    EXPECT_EQ(empty.useCount(), 0u);
    EXPECT_FALSE(a == empty);
}

TEST(CountedPtr, ReassignmentReleasesPreviousHold)
{
    int first = 0, second = 0;
    U_CountedPtr<Plain> a(new Plain(&first));
    U_CountedPtr<Plain> b(new Plain(&second));
    a = b;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(b.useCount(), 2u);
}

} // namespace
