#pragma once
// A text or text-list parameter kept as its bytes alone, for a parameter
// list that makes the parameter object only once somebody looks at it (see
// M_ParamList). A record is one block of ReadArena: a number (the size of a
// text, or the item count of a list, times two, plus 1 for a list) as a
// base-128 varint, then the text's bytes, or for a list each item's size as
// a varint followed by its bytes. Records are made with an alignment of 2
// and named by their address with bit 0 set, so that such a word is told
// from a parameter's address.

#include "core/U_Ref.h"
#include "diagnostics/M_ParamType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A record of the `size` bytes at `data`. Raises std::bad_alloc when no
// memory is left.
std::uintptr_t makeTextRecord(const char* data, std::size_t size);
// A record of the items, in order. Raises std::bad_alloc when no memory is
// left.
std::uintptr_t makeListRecord(const std::vector<std::string>& items);
// True when the word names a record rather than a parameter.
inline bool isParamRecord(std::uintptr_t word)
{
    return (word & 1) != 0;
}
// A new parameter with the record's contents: an M_ParamStringType or an
// M_ParamListType. The record stays. Raises std::bad_alloc.
U_RefPtr<M_ParamType> paramOfRecord(std::uintptr_t word);
// Gives the record's memory back.
void releaseParamRecord(std::uintptr_t word) noexcept;
