/*
 * Builds a shared display name that holds its own copy of the text.
 */
#include "diagnostics/U_EntityDisplayName.h"

U_RefPtr<U_EntityDisplayName> makeObjectDisplayName(const std::string& text)
{
    // The one copied text serves as all five display forms.
    return U_RefPtr<U_EntityDisplayName>(new ObjectDisplayName(text));
}
