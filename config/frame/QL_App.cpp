/*
 * Keeps the banner text and the pointer to the run's command line that the bound run reads.
 */
#include "config/frame/QL_App.h"

#include "config/commandline/C_CmdArgs.h"

QL_App::QL_App(const char* banner) : m_banner(banner ? banner : "")
{
}

QL_App::~QL_App() = default;

void QL_App::setCmdArgs(U_RefPtr<C_CmdArgs> cmdArgs)
{
    m_cmdArgs = cmdArgs;
}

U_RefPtr<C_CmdArgs> QL_App::cmdArgs() const
{
    return m_cmdArgs;
}
