/*
 * Membership is a lookup of the name's store-entry address; an unset handle returns 0 without
 * probing.
 */
#include "core/U_FilenameSet.h"

bool U_FilenameSet::insert(const U_FilenameString& name)
{
    bool added = false;
    m_table.insert(name.entry(), added);
    return added;
}

std::size_t U_FilenameSet::count(const U_FilenameString& name) const
{
    if (!name.isSet()) return 0;
    return m_table.find(name.entry()) != nullptr ? 1 : 0;
}
