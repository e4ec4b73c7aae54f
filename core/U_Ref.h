#pragma once
// Intrusive reference counting for objects shared by several owners.
// The count lives in the object; U_RefPtr is one pointer wide. Counting is
// not atomic: the program runs in one thread.

#include <cstdint>
#include <functional>
#include <utility>

// Base of every shared object: a reference count starting at 0 and a
// live-object marker (4711) that every constructor sets.
class U_Ref {
public:
    static constexpr std::uint32_t liveMarker = 4711;

    U_Ref() : m_count(0), m_marker(liveMarker) {}
    // A copy starts unowned: it never takes over its source's count.
    U_Ref(const U_Ref&) : m_count(0), m_marker(liveMarker) {}
    // Assigning the contents of another object leaves this one's count alone.
    U_Ref& operator=(const U_Ref&) { return *this; }
    virtual ~U_Ref() = 0;

    // Adds one owner.
    void addRef() { ++m_count; }

    // Removes one owner; destroys the object when that was the last one and
    // then returns true.
    bool release()
    {
        if (--m_count == 0) {
            delete this;
            return true;
        }
        return false;
    }

    std::uint32_t refCount() const { return m_count; }
    std::uint32_t marker() const { return m_marker; }

private:
    std::uint32_t m_count;
    std::uint32_t m_marker;
};

inline U_Ref::~U_Ref() = default;

// Intrusive pointer to a U_Ref object; empty means "none".
template <class T>
class U_RefPtr {
public:
    U_RefPtr() : m_ptr(nullptr) {}
    U_RefPtr(T* object) : m_ptr(object) { if (m_ptr) m_ptr->addRef(); }
    U_RefPtr(const U_RefPtr& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->addRef(); }
    template <class U>
    U_RefPtr(const U_RefPtr<U>& other) : m_ptr(other.get()) { if (m_ptr) m_ptr->addRef(); }
    U_RefPtr(U_RefPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~U_RefPtr() { reset(); }

    // Takes the new object before letting the old one go, so assigning the
    // object already held never destroys it.
    U_RefPtr& operator=(const U_RefPtr& other) { return assign(other.m_ptr); }
    U_RefPtr& operator=(T* object) { return assign(object); }
    U_RefPtr& operator=(U_RefPtr&& other) noexcept
    {
        U_RefPtr old(std::move(other));
        swap(old);
        return *this;
    }

    // Lets the held object go; the pointer becomes empty.
    void reset()
    {
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old) old->release();
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    bool isSet() const { return m_ptr != nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    void swap(U_RefPtr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    friend bool operator==(const U_RefPtr& a, const U_RefPtr& b) { return a.m_ptr == b.m_ptr; }
    friend bool operator!=(const U_RefPtr& a, const U_RefPtr& b) { return a.m_ptr != b.m_ptr; }
    // Ordered by the held objects' addresses, empty first.
    friend bool operator<(const U_RefPtr& a, const U_RefPtr& b)
    {
        return std::less<const T*>()(a.m_ptr, b.m_ptr);
    }

private:
    U_RefPtr& assign(T* object)
    {
        if (object) object->addRef();
        T* old = m_ptr;
        m_ptr = object;
        if (old) old->release();
        return *this;
    }

    T* m_ptr;
};
