/*
 * Prints the banner at most once per process; a function-local flag turns every later call into a
 * no-op.
 */
#include "config/frame/Banner.h"

#include "config/options/CompareNoCase.h"

#include <cstdio>
#include <cstring>

namespace {

bool& bannerPrinted()
{
    static bool printed = false;
    return printed;
}

} // namespace

void printBanner(const char* banner)
{
    if (bannerPrinted()) return;
    // The flag is set even for a null banner, so a later call with text still prints nothing.
    bannerPrinted() = true;
    if (banner) {
        std::fwrite(banner, 1, std::strlen(banner), stdout);
        std::fflush(stdout);
    }
}

void printBannerIfVersionArg(int count, char** words, const char* banner)
{
    for (int i = 1; i < count; ++i) {
        if (words[i] && compareNoCase(words[i], "-ver", 4) == 0) printBanner(banner);
    }
}
