#pragma once

#include <vector>

class QTextCodec;

// The codec named by a byte-order mark at the start of buffer (UTF-8,
// UTF-16BE/LE, UTF-32BE/LE, GB-18030; longer marks are tried first), or
// fallback when the buffer starts with no known mark or holds fewer than
// two bytes. Marks whose codec Qt does not know are never matched.
QTextCodec* codecFromByteOrderMark(QTextCodec* fallback, const std::vector<char>& buffer);

// Adds a further mark for the codec codecName; does nothing when Qt does
// not know that codec or the mark is empty or already present.
void addByteOrderMark(const std::vector<char>& mark, const char* codecName);
