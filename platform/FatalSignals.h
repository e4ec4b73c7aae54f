#pragma once
// Fatal signals: end the process at once with a short message on standard
// error and status 19, instead of a core dump. Signals are chosen by name
// (their numbers differ between systems).

// The handler type that installSignalHandlers takes.
using FatalSignalHandler = void (*)(int signalNumber);

// Installs `handler` for SIGINT, SIGABRT, SIGILL, SIGFPE, SIGSEGV and SIGTERM,
// in this order. A signal that cannot be given a handler keeps its old one;
// false when any does.
bool installSignalHandlers(FatalSignalHandler handler);

// The run frame's handler: reportFatalSignal, then ends the process with
// status 19 without flushing or closing anything. Never returns.
[[noreturn]] void fatalSignalHandler(int signalNumber);

// Writes "Caught signal: (", the signal's name and ")\n" (nothing for a
// signal other than the six above) and "Please contact Ondrel.\n" to file
// descriptor 2. Uses only write(2): safe inside a signal handler.
void reportFatalSignal(int signalNumber);
