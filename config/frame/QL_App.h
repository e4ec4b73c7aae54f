#pragma once
// The application frame: the banner, the command line of the run and the
// operations a program binds (run, handler of non-option arguments, usage)
// with the exit statuses the run frame uses for escaping errors.

#include "core/U_Ref.h"

#include <string>

class C_CmdArgs;
class C_OrphanHandler;

class QL_App : public U_Ref {
public:
    // Copies the banner (null gives an empty banner); no command line yet.
    explicit QL_App(const char* banner);
    ~QL_App() override;

    // Called before the arguments are read; the result is ignored.
    virtual bool initialise() { return true; }
    // The program's own work; returns the exit status.
    virtual int run() = 0;
    // Receives every argument word that does not begin with "-".
    virtual C_OrphanHandler& orphanHandler() = 0;
    virtual const char* spareText() { return "NOP"; }
    // Prints the usage text (after a configuration error).
    virtual void usage() {}
    virtual int spareResult() { return 0; }
    virtual int systemExceptionStatus() { return 19; }
    virtual int internalExceptionStatus() { return 18; }
    virtual int configurationErrorStatus() { return 10; }
    virtual int spareStatus1() { return 10; }
    virtual int spareStatus2() { return 10; }
    virtual int allocationFailureStatus() { return 19; }

    const char* banner() const { return m_banner.c_str(); }
    // Stores the command line of the run, letting the one held before go.
    void setCmdArgs(U_RefPtr<C_CmdArgs> cmdArgs);
    // A copy of the stored pointer (empty before setCmdArgs).
    U_RefPtr<C_CmdArgs> cmdArgs() const;
    // The stored pointer itself.
    U_RefPtr<C_CmdArgs>& cmdArgsMember() { return m_cmdArgs; }

private:
    std::string m_banner;
    U_RefPtr<C_CmdArgs> m_cmdArgs;
};

// Binds an existing driver object's run and usage member functions to the
// frame, and owns the handler of non-option arguments.
template <class Driver, class Handler>
class QL_AppMbrCall : public QL_App {
public:
    using RunMember = int (Driver::*)(U_RefPtr<C_CmdArgs>, Handler&);
    using InitialiseMember = bool (Driver::*)();
    using UsageMember = void (Driver::*)();

    // `driver` is not owned; `initialise` and `usage` may be null.
    QL_AppMbrCall(const char* banner, Driver* driver, RunMember run, InitialiseMember initialise = nullptr,
                  UsageMember usage = nullptr)
        : QL_App(banner), m_driver(driver), m_run(run), m_initialise(initialise), m_usage(usage)
    {
    }
    ~QL_AppMbrCall() override = default;

    // True; a bound initialise member is not called.
    bool initialise() override { return true; }
    // The driver's run with a copy of the command line and the handler.
    int run() override { return (m_driver->*m_run)(cmdArgs(), m_handler); }
    C_OrphanHandler& orphanHandler() override { return m_handler; }
    // The driver's usage member when one is bound.
    void usage() override
    {
        if (m_usage)
            (m_driver->*m_usage)();
        else
            QL_App::usage();
    }

    Handler& handler() { return m_handler; }

private:
    Driver* m_driver;
    RunMember m_run;
    InitialiseMember m_initialise;
    UsageMember m_usage;
    Handler m_handler;
};
