#pragma once
// Number lists and ranges as the integer-list options read and show them:
// "1,3-5,9" is 1, 3, 4, 5, 9.

#include <functional>
#include <istream>
#include <string>
#include <vector>

// Ranges of more numbers than this are cut to this many, with a warning.
constexpr int maxNumberRangeValues = 20000;

// Appends the numbers of `text` to `values`: items separated by any one
// character that is neither a digit nor "-"; an item "a-b" is every number
// from the smaller to the larger end (an empty end reads as 0); an empty item
// appends 0. A range of more than 20001 numbers is cut to 20000 and a
// warning goes to standard error. Never fails.
void parseNumberRanges(const std::string& text, std::vector<int>& values);

// Reads one white-space-delimited word and, when it is not empty, appends its
// numbers as parseNumberRanges does. Returns the stream.
std::istream& readNumberRanges(std::istream& stream, std::vector<int>& values);

// The text form of a list: runs of consecutive values (each the previous
// plus 1) as "first-last", single values alone, separated by one blank, in
// stored order; "" for an empty list.
std::string integerListText(const std::vector<int>& values);
