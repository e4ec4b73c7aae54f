/*
 * Exchanges only the long name and the given flag between two options.
 */
#include "config/options/C_OptionBase.h"

#include <utility>

void C_OptionBase::swap(C_OptionBase& other)
{
    std::swap(m_name, other.m_name);
    std::swap(m_given, other.m_given);
}
