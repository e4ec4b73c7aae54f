#pragma once
// The identifier made from an identifier command's output, kept byte for
// byte: two outputs whose bytes differ (after white space is cut from both
// ends) give two identifiers.
//
// Output that is UTF-8 text without NUL is the identifier as that text, with
// white space cut from both ends (MD5 digests, git ids and other ASCII stay
// exactly as they are). Any other output, and text that itself begins with
// the marker "\bytes:", is written as the marker followed by its bytes, with
// ASCII white space cut from both ends, each byte that is not printable ASCII
// and each '\' as "\x" and two lower-case hex digits. Text never begins with
// the marker, so the two forms cannot meet.

#include <QByteArray>
#include <QString>

// The marker that begins every escaped identifier.
extern const char* const escapedIdentifierMarker;

// The identifier of `output` (may be empty). Never fails.
QString identifierFromOutput(const QByteArray& output);
