/*
 * Builds every option member from OptionList.def, expanding each SEDIMARK_OPTION_ENTRY once into a
 * member initialiser. Only `forgetall` is then wired to the owner and this set.
 */
#include "config/options/C_Options.h"

#include "config/files/U_Filename.h"

namespace {
// Marks the options built with their kind's empty default.
struct NoOptionDefault {};
constexpr NoOptionDefault kNoOptionDefault{};

// Chosen for entries whose default is NODEFAULT; the overload below passes any other default to
// the kind's two-argument constructor.
template <class Kind>
Kind makeOption(const char* name, NoOptionDefault)
{
    return Kind(name);
}

template <class Kind, class Default>
Kind makeOption(const char* name, const Default& value)
{
    return Kind(name, value);
}
} // namespace

#define NODEFAULT kNoOptionDefault

C_Options::C_Options(C_CmdArgs* owner, int productRow)
    : U_Ref()
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    , m_##id(makeOption<C_Option##kind>(name, def))
#include "config/options/OptionList.def"
{
    m_forgetall.setOwner(owner);
    m_forgetall.setLookup(this, productRow);
}

C_Options::C_Options(const C_Options& other)
    : U_Ref()
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) , m_##id(other.m_##id)
#include "config/options/OptionList.def"
{
}

C_Options::~C_Options() = default;

#undef NODEFAULT

std::string filenameForOutput(const C_Options& options, const U_Filename& file)
{
    return filenameForOutput(options.expandfilenames().value(), file);
}
