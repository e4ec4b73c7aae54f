#include "config/options/C_Options.h"

#include "config/commandline/C_CmdArgs.h"
#include "core/U_Exception.h"

namespace {
// Marks the options built with their kind's empty default.
struct NoOptionDefault {};
constexpr NoOptionDefault kNoOptionDefault{};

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

C_Options::C_Options(C_CmdArgs* owner)
    : U_Ref()
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    , m_##id(makeOption<C_Option##kind>(name, def))
#include "config/options/OptionList.def"
{
    m_forgetall.setOwner(owner);
}

C_Options::C_Options(const C_Options& other)
    : U_Ref()
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) , m_##id(other.m_##id)
#include "config/options/OptionList.def"
{
}

C_Options::~C_Options() = default;

#undef NODEFAULT

namespace {
C_Options& currentOptions()
{
    C_CmdArgs* current = C_CmdArgs::current();
    if (current == nullptr || current->options() == nullptr) throw U_AssertException();
    return *current->options();
}
} // namespace

#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    C_Option##kind& option_##id() { return currentOptions().id(); }
#include "config/options/OptionList.def"
