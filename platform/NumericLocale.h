#pragma once
// The C library's numeric locale. Qt's core application object takes the
// whole locale from the environment on Linux; numbers the program prints
// must keep '.' as their decimal point whatever LANG or LC_ALL say.

// Sets the numeric category of the C library's locale back to "C". False
// when the C library refuses (the category then stays as it was).
bool platformUseCNumericLocale();
