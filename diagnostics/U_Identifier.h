#pragma once
// An identifier (a macro name) interned once per process. Two identifiers are
// the same exactly when their pointers are equal; compare and key them by
// pointer, never by text.

// Pointer to the pool's NUL-terminated copy of the text; valid until exit.
using U_Identifier = const char*;
