/*
 * Prints a PatchOp by its name; any value other than the three named ones prints as its integer.
 */
#include "driver/PatchOp.h"

std::ostream& operator<<(std::ostream& out, PatchOp op)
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
