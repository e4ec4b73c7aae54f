/*
 * Maps encoding kinds to their enumerator names for messages, and short option values to kinds by
 * exact, case-sensitive comparison.
 */
#include "encoding/EncodingKind.h"

#include <cstring>
#include <iostream>

std::string encodingName(EncodingKind kind)
{
    // Switching on the integer, not the enum, lets any stored value outside 0-7 reach the default
    // text.
    switch (static_cast<std::int32_t>(kind)) {
    case eceInvalid: return "eceInvalid";
    case eceNone: return "eceNone";
    case eceEUC: return "eceEUC";
    case eceSJIS: return "eceSJIS";
    case eceOldJIS: return "eceOldJIS";
    case eceNewJIS: return "eceNewJIS";
    case eceNECJIS: return "eceNECJIS";
    case eceUTF: return "eceUTF";
    default: return "Unknown Endcoding Kind";
    }
}

EncodingKind encodingFromName(const char* name)
{
    // The null test comes first, so strcmp never receives a null pointer.
    if (!name || std::strcmp(name, "ASC") == 0)
        return eceNone;
    if (std::strcmp(name, "EUC") == 0)
        return eceEUC;
    if (std::strcmp(name, "NEWJ") == 0)
        return eceNewJIS;
    if (std::strcmp(name, "OLDJ") == 0)
        return eceOldJIS;
    if (std::strcmp(name, "NECJ") == 0)
        return eceNECJIS;
    if (std::strcmp(name, "SJ") == 0)
        return eceSJIS;
    if (std::strcmp(name, "UTF") == 0)
        return eceUTF;
    // LOC is a second name for UTF and prints its notice each time it is matched.
    if (std::strcmp(name, "LOC") == 0) {
        std::cout << "*** FAIL: LOC will be deleted for the final release - only keeping to aid short term testing"
                  << std::endl;
        return eceUTF;
    }
    return eceInvalid;
}
