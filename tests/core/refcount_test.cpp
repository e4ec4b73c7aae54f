/*
 * Tests two owning handles. U_RefPtr keeps its count inside U_Ref objects: a fresh object starts
 * at zero, each handle adds one, the last owner to go deletes the object, and every form of
 * assignment takes the new object before letting the old one go. U_CountedPtr keeps a separate
 * count block for any type: an empty handle has no block, while a handle made from a null pointer
 * has one. Both are checked for self-assignment, swapping, moving and destroying exactly once.
 */
#include "core/U_CountedPtr.h"
#include "core/U_Ref.h"

#include <gtest/gtest.h>

namespace {

// Raises the caller's counter when destroyed, so a test can see exactly when the last owner lets
// go.
struct Tracked : U_Ref {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

// Has no count of its own, so only U_CountedPtr can own it.
struct Plain {
    explicit Plain(int* destroyed) : destroyed(destroyed) {}
    ~Plain() { ++*destroyed; }
    int* destroyed;
};

TEST(RefPtr, CountsOwnersAndDestroysAtZero)
{
    int destroyed = 0;
    Tracked* raw = new Tracked(&destroyed);
    // A new object has count zero, and wrapping it in the first handle makes that count one.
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
    // Assigning the raw pointer the handle already holds must leave the count at one rather than
    // deleting the object first.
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
    // A handle made from a null pointer is empty, equals a default handle, and orders before any
    // handle that holds an object.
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
    // Copying the object does not copy its count: the copy starts with zero owners while the
    // original keeps its two.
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

// An object that, when destroyed, records what a watched pointer holds at
// that moment: the old object must be let go only after the new one is held.
struct Watcher : U_Ref {
    Watcher(U_RefPtr<Watcher>* watched, Watcher** seen) : watched(watched), seen(seen) {}
    ~Watcher() override
    {
        if (watched) *seen = watched->get();
    }
    U_RefPtr<Watcher>* watched;
    Watcher** seen;
};

TEST(RefPtr, AssignmentTakesTheNewObjectBeforeLettingTheOldGo)
{
    enum Form { CopyAssign, RawAssign, MoveAssign };
    for (Form form : {CopyAssign, RawAssign, MoveAssign}) {
        SCOPED_TRACE(form);
        Watcher* seen = nullptr;
        U_RefPtr<Watcher> p;
        // The first Watcher watches p itself, so its destructor runs inside the assignment below
        // and records what p holds at that moment.
        p = new Watcher(&p, &seen);
        Watcher* next = new Watcher(nullptr, nullptr);
        U_RefPtr<Watcher> other(next);
        if (form == CopyAssign)
            p = other;
        else if (form == RawAssign)
            p = next;
        else
            p = std::move(other);
        EXPECT_EQ(seen, next) << "the old object saw the pointer still holding itself";
        // Copy and raw assignment leave next with two owners, p and other; the move takes over
        // other's hold, so the count is one.
        EXPECT_EQ(next->refCount(), form == MoveAssign ? 1u : 2u);
    }
}

TEST(RefPtr, SwapExchangesWithoutCountChanges)
{
    int destroyed = 0;
    U_RefPtr<Tracked> a(new Tracked(&destroyed));
    U_RefPtr<Tracked> b(new Tracked(&destroyed));
    U_RefPtr<Tracked> empty;
    Tracked* const first = a.get();
    Tracked* const second = b.get();
    a.swap(b);
    EXPECT_EQ(a.get(), second);
    EXPECT_EQ(b.get(), first);
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->refCount(), 1u);
    a.swap(empty);
    EXPECT_FALSE(a.isSet());
    EXPECT_EQ(empty.get(), second);
    EXPECT_EQ(second->refCount(), 1u);
    EXPECT_TRUE(a != empty);
    EXPECT_EQ(destroyed, 0);
}

TEST(RefPtr, ReleaseDestroysOnlyAtTheLastOwner)
{
    int destroyed = 0;
    Tracked* raw = new Tracked(&destroyed);
    // Two addRef calls against two release calls: release returns true and deletes the object only
    // when the count reaches zero, here on the second call.
    raw->addRef();
    raw->addRef();
    EXPECT_FALSE(raw->release());
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(raw->release());
    EXPECT_EQ(destroyed, 1);
}

TEST(CountedPtr, SelfAssignmentAndEmptyHandles)
{
    int destroyed = 0;
    {
        U_CountedPtr<Plain> a(new Plain(&destroyed));
        U_CountedPtr<Plain>& alias = a;
        a = alias;
        EXPECT_EQ(a.useCount(), 1u);
        EXPECT_TRUE(a.isSet());

        U_CountedPtr<Plain> empty, other;
        // Neither handle has a block, so assigning one to the other keeps both empty with a use
        // count of 0.
        empty = other; // both empty: the same (no) block
        EXPECT_TRUE(empty == other);
        EXPECT_EQ(empty.useCount(), 0u);
        U_CountedPtr<Plain> copyOfEmpty(empty);
        EXPECT_FALSE(copyOfEmpty.isSet());

        // Giving a handle an empty value lets its object go.
        a = empty;
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(a.isSet());
    }
    EXPECT_EQ(destroyed, 1);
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
    // Unlike an empty handle, a handle made from a null pointer gets a count block with a use
    // count of 1, so the two are not equal.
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
    // a's old Plain had one owner, so assigning b destroys it at once and b's block now has two
    // owners.
    a = b;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(b.useCount(), 2u);
}

// A list node that holds the only handle to the next node.
struct Node {
    explicit Node(int* destroyed) : destroyed(destroyed) {}
    ~Node() { ++*destroyed; }
    int* destroyed;
    U_CountedPtr<Node> next;
};

TEST(CountedPtr, AssigningAHandleOwnedByTheOldObject)
{
    // head = head->next: letting the old head go destroys the handle that is
    // being copied, so the new block must be taken before the old one goes.
    int destroyed = 0;
    U_CountedPtr<Node> head(new Node(&destroyed));
    head->next = U_CountedPtr<Node>(new Node(&destroyed));
    Node* const second = head->next.get();
    head = head->next;
    // Only the old head is destroyed; the second node is now owned by head alone, and its own next
    // is empty.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(head.get(), second);
    EXPECT_EQ(head.useCount(), 1u);
    EXPECT_FALSE(head->next.isSet());
}

} // namespace
