/*
 * Builds whole diagnostics-file contents as byte strings for the reader tests. header gives the
 * eight-byte header, and the record functions give bodies that the tests append after a header of
 * the matching format. taggedRecords holds two blocks, with a block start between them that
 * empties the reader's index tables. appendedBlock is read after it as a third block by
 * AppendedBlockOfTheWorkedExample. oldRecords covers the untagged format, with its four-byte
 * record types and NUL-terminated texts.
 */
#pragma once
// Diagnostics files written out by hand, byte for byte, from the format's
// tables. Each comment says what the bytes stand for.

#include "file_test_support.h"

#include <cstdint>
#include <string>

namespace filetest {

// A header: version id, second word 0.
inline std::string header(std::uint32_t versionId)
{
    // u32 writes a word as four little-endian bytes, so 0x9300 becomes 00 93 00 00, the bytes that
    // the reader tests' raw headers spell out.
    return u32(versionId) + u32(0);
}

// Records of the tagged format exercising every part of it.
inline std::string taggedRecords()
{
    // The indices here only mean something within their block: after the block start, location 0
    // and file 0 are defined again as "/other.c", and expectTaggedRecords checks that. The
    // message-list body refers to location 0 as known, so the nested diagnostic shares the first
    // diagnostic's location. The unknown parameter tag 09 consumes nothing and adds no parameter,
    // which leaves the first diagnostic with four. The second diagnostic's location 4 is the
    // called-from location defined inside the first.
    return hexBytes(R"(
        02                               # diagnostic
        00 00 00 00                      # location 0, new
        00 00 00 00                      #   file 0, new
        04 00 00 00 2f 6d 2e 63          #   "/m.c"
        03 00 00 00 6d 2e 63             #   "m.c"
        0a 00 00 00                      #   line 10
        02 00 00 00                      #   column 2
        1f                               #   all five context bits
        01 00 00 00                      # included-from: location 1, new
        01 00 00 00                      #   file 1, new
        04 00 00 00 2f 69 2e 68          #   "/i.h"
        03 00 00 00 69 2e 68             #   "i.h"
        03 00 00 00 00 00 00 00 00       #   line 3, column 0, no context
        02 00 00 00                      # macro history node 1: location 2, new
        00 00 00 00                      #   file 0, known
        0a 00 00 00 05 00 00 00 00       #   line 10, column 5, no context
        00 00 00 00                      #   identifier 0, new
        03 00 00 00 4d 41 43             #   "MAC"
        01                               #   the parent follows
        01 00 00 00                      # node 2: location 1, known
        01 00 00 00                      #   identifier 1, new
        04 00 00 00 4d 32 00 78          #   "M2", NUL, "x": interned as "M2"
        00                               #   end of the chain
        02 00 00 00                      # HL location: file 2, new
        05 00 00 00 2f 68 6c 2e 63       #   "/hl.c"
        04 00 00 00 68 6c 2e 63          #   "hl.c"
        63 00 00 00                      #   line 99
        03 00 00 00                      # instantiated-from: location 3, new
        00 00 00 00 14 00 00 00 01 00 00 00 00   # file 0, line 20, column 1, no context
        06 00 00 00 54 3c 69 6e 74 3e    #   "T<int>"
        04 00 00 00                      # called-from: location 4, new
        00 00 00 00 1e 00 00 00 00 00 00 00 00   # file 0, line 30, column 0, no context
        e8 03 00 00                      # message 1000
        03 00 00 00                      # flags: hidden, hidden by user
        05 00 00 00                      # fourth flag, non-zero
        05 00 00 00                      # five parameters
        01 01 00 00 00 70                # text "p"
        02 02 00 00 00 01 00 00 00 61 01 00 00 00 62   # list "a", "b"
        04 01 00 00 00                   # message list of one body:
        00 00 00 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  # location 0, message 7
        09                               # unknown parameter tag: nothing follows
        04 00 00 00 00                   # empty message list
        08                               # diagnostic with check value
        04 00 00 00                      # location 4, known: the called-from location
        02 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00   # message 2, hidden by user, no parameters
        78 56 34 12                      # check value
        01 03 00 00 00 aa bb cc          # block start that skips three bytes
        02                               # diagnostic
        00 00 00 00                      # location 0: new again after the block start
        00 00 00 00                      #   file 0: new again
        08 00 00 00 2f 6f 74 68 65 72 2e 63   # "/other.c"
        07 00 00 00 6f 74 68 65 72 2e 63      # "other.c"
        01 00 00 00 01 00 00 00 00       #   line 1, column 1, no context
        03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   # message 3, no flags, no parameters
        04                               # suppression record
        01                               # kind 1
        00 00 00 00                      # location 0, known
        01 00 00 00 74                   # tag "t"
        00 00 00 00                      # no message pairs
        04                               # the constant
        00 00 00 00                      # covered location: 0, known
        01                               # has an end location
        01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00   # location 1, new: file 0, line 2, column 0
    )");
}

// The block that the write-back appends for one suppression record of kind
// 2 whose location is also its covered location.
inline std::string appendedBlock()
{
    // The block start with a skip count of 0 empties the tables, so index 0 defines a new location
    // and file even when it follows taggedRecords. The covered location then refers to index 0 as
    // known, which makes it the record's own location object. The fields add up to 72 bytes:
    // 5+1+1+4+4+8+7+8+1+9+4+7+7+1+4+1.
    return hexBytes(R"(
        01 00 00 00 00                   # block start, n = 0
        04                               # suppression record
        02                               # kind
        00 00 00 00                      # location index 0 (new)
        00 00 00 00                      # file-name index 0 (new)
        04 00 00 00 2f 73 2e 63          #   full path "/s.c"
        03 00 00 00 73 2e 63             #   path as named "s.c"
        0c 00 00 00 03 00 00 00          # line 12, column 3
        00                               # no context parts
        05 00 00 00 42 4c 53 75 70       # tag "BLSup"
        01 00 00 00                      # one message pair
        03 00 00 00 31 32 33             #   "123"
        03 00 00 00 31 32 33             #   "123"
        04                               # constant
        00 00 00 00                      # covered location: index 0, known
        00                               # no end location
    )");
}

// Records of the old format.
inline std::string oldRecords()
{
    return hexBytes(R"(
        00 00 00 00                      # type 0
        05 00 00 00 ff ff ff ff 02 00 00 00   # line 5, no include line, column 3
        e8 03 00 00                      # message 1000
        04 00 00 00 61 62 63 00          # "abc" with its NUL
        01 00 00 00                      # type 1: new current file
        05 00 00 00 2f 68 2e 68 00       # "/h.h" with its NUL
        03 00 00 00                      # type 3
        0c 00 00 00 07 00 00 00 03 00 00 00   # line 12, include line 7, column 4
        e9 03 00 00                      # message 1001
        03 00 00 00                      # flags: hidden, hidden by user
        01 00 00 00                      # fourth flag
        02 00 00 00                      # two texts
        00 00 00 00                      #   empty
        01 00 00 00 00                   #   a single NUL: empty
        00 00 00 00                      # list marker
        02 00 00 00                      # type 2
        01 00 00 00 ff ff ff ff 00 00 00 00   # line 1, no include line, column 1
        ea 03 00 00                      # message 1002
        02 00 00 00                      # flags: hidden by user
        01 00 00 00 00                   # a single NUL: no parameter
    )");
}

} // namespace filetest
