#pragma once
// The XML patch file: the patch handler's files with their dates and lines.

#include <ostream>

class PatchHandler;

// Writes the handler as an XML patch file; every value passes through
// localToUtf8 and xmlEscape. A failed write goes unnoticed.
void writePatchFileXml(const PatchHandler& handler, std::ostream& out);
