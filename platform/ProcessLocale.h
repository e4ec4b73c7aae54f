#pragma once
// The process's C library locale. Qt's core application object takes the
// whole locale from the environment on Linux; numbers the program prints
// must keep '.' as their decimal point whatever LANG or LC_ALL say.

// Sets every locale category to `name` (a locale name such as "de_DE.UTF-8",
// or "" for the environment's); false when the system has no such locale,
// which leaves the locale as it was.
bool setProcessLocale(const char* name);
// Sets the numeric category back to "C"; false when the C library refuses
// (the category then stays as it was).
bool useCNumericLocale();
