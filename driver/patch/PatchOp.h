#pragma once

#include <ostream>

// The kind of one change command of the normal diff notation.
enum class PatchOp : int
{
    Add = 0,    // letter 'a'
    Remove = 1, // letter 'd'
    Change = 2  // letter 'c'
};

// Writes "Add", "Remove" or "Change"; any other value as its decimal number.
inline std::ostream& operator<<(std::ostream& out, PatchOp op)
{
    switch (op) {
    case PatchOp::Add:
        return out << "Add";
    case PatchOp::Remove:
        return out << "Remove";
    case PatchOp::Change:
        return out << "Change";
    }
    return out << static_cast<int>(op);
}
