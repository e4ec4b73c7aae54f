#pragma once
// An open file descriptor owned by one object: closed when the object goes,
// handed on by a move, never copied. Every descriptor the platform layer
// keeps past one call is held in one of these, so a class that holds one
// needs no move operations of its own.

#include <utility>

// Closes a descriptor (nothing for a negative one). The close's own
// failure is not reported: the descriptor is gone either way.
void closeDescriptor(int descriptor);

class Descriptor {
public:
    Descriptor() = default;
    // Takes `descriptor` (a negative one: none).
    explicit Descriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    ~Descriptor() { closeDescriptor(m_descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(other.release());
        return *this;
    }

    // The descriptor, -1 when none; it stays owned here.
    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // Gives the descriptor up to the caller, who closes it; -1 is left.
    int release() noexcept { return std::exchange(m_descriptor, -1); }
    // Closes the descriptor held (if any) and takes `descriptor` instead.
    void reset(int descriptor = -1) noexcept
    {
        const int old = std::exchange(m_descriptor, descriptor);
        if (old != descriptor)
            closeDescriptor(old);
    }

private:
    int m_descriptor = -1;
};
