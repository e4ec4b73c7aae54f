#pragma once
// Fatal signals: end the process at once with a short message on standard
// error and status 19, instead of a core dump or a silent death. Every
// signal whose default action ends the process is caught, except SIGKILL
// and SIGSTOP (which cannot be) and SIGPIPE and SIGXFSZ, which are ignored:
// a write to a closed pipe, or beyond the file-size limit, then fails with
// an error the run reports instead of ending it. Signals are chosen by name
// (their numbers differ between systems).

// The handler type that installSignalHandlers takes.
using FatalSignalHandler = void (*)(int signalNumber);

// Installs `handler` for SIGINT, SIGABRT, SIGILL, SIGFPE, SIGSEGV and SIGTERM,
// in this order, then for every other signal that ends a process by default
// (SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the real-time signals...), ignores
// SIGPIPE and SIGXFSZ, and sets SIGCHLD to its default action (so that the
// children of this process are its own to wait for). A signal found ignored
// (by whoever started this process: nohup, a background job) stays ignored.
// A signal that cannot be given a handler keeps its old one; false when any
// does.
bool installSignalHandlers(FatalSignalHandler handler);

// Whether `signalNumber` is one this process ignores for itself (SIGPIPE,
// SIGXFSZ) that its caller did not hand over ignored, as the first
// installSignalHandlers found it: a program this process starts gets it
// back at its default. True for both before installSignalHandlers has run.
bool ignoredForItself(int signalNumber);

// The run frame's handler: kills every running child's process group
// (platform/ChildGroups.h) and the adopted orphans in this session
// (platform/ToolOrphans.h), waiting at most a quarter of a second for them
// to end so that what they moved out of their groups ends too,
// reportFatalSignal, then ends the process with
// status 19 without flushing or closing anything. Never returns.
[[noreturn]] void fatalSignalHandler(int signalNumber);

// Writes "Caught signal: (", the signal's name and ")\n" (nothing for a
// signal that installSignalHandlers does not catch) and "Please contact
// Ondrel.\n" to file descriptor 2. Uses only write(2): safe inside a signal
// handler.
void reportFatalSignal(int signalNumber);

// Holds (blocks) every caught signal that another process can send (SIGTERM,
// SIGINT, SIGHUP, SIGQUIT, SIGUSR1...; not the faults SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP), so that a piece of work that
// must not stop half way is not ended by them; a signal sent meanwhile stays
// pending until releaseTerminationSignals. False when the mask could not be
// changed.
bool holdTerminationSignals();
// Lets the held signals through again (a pending one is delivered now).
bool releaseTerminationSignals();
