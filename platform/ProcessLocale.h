#pragma once
// The process's C locale.

// Sets every locale category to `name` (a locale name such as "de_DE.UTF-8",
// or "" for the environment's); false when the system has no such locale,
// which leaves the locale as it was.
bool setProcessLocale(const char* name);

// Sets the numeric category back to "C", so that printed numbers keep '.'
// as their decimal point whatever the environment chose.
void resetNumericLocale();
