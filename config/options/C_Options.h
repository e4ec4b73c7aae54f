#pragma once
// The option set: one member per option of the analyser family (149), the
// same for every product; the product's option-name table decides which
// names reach which member. Members are read through C_Options::<id>()
// (the member as its kind) and C_Options::<id>Base() (as C_OptionBase*, the
// form the option-name tables hold); the free accessors option_<id>() of the
// process-wide command line are in config/commandline/CurrentCommandLine.h.
// <id> is the long name with every "+"
// written as "p" (c++03auto: cpp03auto, k+r: kpr).

#include "config/options/C_OptionActionKinds.h"
#include "config/options/C_OptionListKinds.h"
#include "config/options/C_OptionValueKinds.h"
#include "config/options/C_OptionVia.h"
#include "core/U_Ref.h"

class C_CmdArgs;

class C_Options : public U_Ref {
public:
    // The number of options.
    static constexpr int optionCount = 149;

    // Every option with its default; option `forgetall` gets `owner` and
    // looks names up in this set under option-name table A of `productRow`
    // (with the default -1 it finds none).
    explicit C_Options(C_CmdArgs* owner, int productRow = -1);
    // Copies every option with its value, default and given flag; the copy's
    // `forgetall` has no owner. A copy is only read, never given arguments.
    C_Options(const C_Options& other);
    C_Options& operator=(const C_Options&) = delete;
    ~C_Options() override;

#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) \
    C_Option##kind& id() { return m_##id; }                                   \
    const C_Option##kind& id() const { return m_##id; }                       \
    C_OptionBase* id##Base() { return &m_##id; }
#include "config/options/OptionList.def"

private:
#define SEDIMARK_OPTION_ENTRY(kind, id, name, def, products, listing, names) C_Option##kind m_##id;
#include "config/options/OptionList.def"
};

class U_Filename;

// The text form of a file name under option `expandfilenames` of `options`:
// the full path when it is on, else the path as named.
std::string filenameForOutput(const C_Options& options, const U_Filename& file);
