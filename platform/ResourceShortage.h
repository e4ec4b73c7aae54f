#pragma once
// Shortages of the process's own resources among the errors of file
// operations and of starting a child: too many open files (EMFILE for the
// process, ENFILE for the system), no memory (ENOMEM), and for a child no
// process to be had (EAGAIN). A file operation that fails with one of them
// says nothing about the file. This is the one place that decides which
// errors are shortages; core/U_ResourceShortage.h is what a run ended by
// one throws.

#include <string>

// `error` (an errno value) is the process (or the system) out of file
// descriptors.
bool outOfDescriptors(int error);

// `error` (an errno value) is a shortage: out of descriptors, or of memory.
bool isResourceShortage(int error);

// `error` (an errno value), met while starting a child process, is a
// shortage of the system rather than a fault of the program started: the
// shortages above, or no process to be had (EAGAIN: a process limit such as
// RLIMIT_NPROC or a control group's pids.max).
bool isProcessShortage(int error);

// Raises U_ResourceShortage (core/U_ResourceShortage.h) for `action` on
// `path` with the system's text for `error` when `error` is a shortage;
// does nothing for any other error.
void failOnResourceShortage(int error, const std::string& action, const std::string& path);

// As failOnResourceShortage, for the start of a child process
// (isProcessShortage).
void failOnProcessShortage(int error, const std::string& action, const std::string& path);
