#pragma once
// Environment-variable substitution in configuration and argument files:
// $NAME and ${NAME} are replaced by the variable's value (nothing when it is
// unset), "$$" gives "$"; optionally "\" escapes the next character.

#include <string>

// Rewrites `line`. The text ends at its first newline when `stopAtNewline`
// is set (the newline and what follows are dropped), else at the end of the
// string. With `substitute` off a "$" is copied. With `escapes` on, "\n"
// gives a newline, "\t" a tab and "\" before any other character that
// character; a "\" as the last character of the text is copied. A badly
// formed ${NAME (no "}" before the end of the line or text) prints a message
// on standard output and drops the text from the "$" to that end.
void substituteVariables(std::string& line, bool stopAtNewline, bool substitute, bool escapes);

// Reads the name of the variable reference whose "$" is at `index`, and sets
// `index` to the first character after the reference. ${NAME}: the name up to
// the next "}", which is consumed; when a newline or the end of the text comes
// first, prints "\nERROR: Badly formed variable substitution:\n\t<line>\n" on
// standard output, leaves `index` at that newline or end and returns false.
// Otherwise the name is the run of ASCII letters, digits and "_" after the
// "$" (possibly empty). True when a name was read.
bool parseVariableName(const std::string& line, std::string::size_type& index, std::string& name);

// Appends to `out` what the reference whose "$" is at `index` stands for
// ("$" for "$$", else the variable's value) and moves `index` past it.
void substituteOneVariable(const std::string& line, std::string::size_type& index, std::string& out);

// The character an escape "\c" stands for: a newline for 'n', a tab for 't',
// any other character itself.
char escapeCharacter(char c);
