#pragma once
// What the tools leave behind. A tool leads a process group of its own, and
// what is left of that group is killed when the tool ends
// (platform/SpawnedChild.h); a process the tool moved to another group (a
// shell's job control, setpgid) escapes that kill. Once this process adopts
// its tools' orphans (a subreaper), every such process that outlives its
// parent becomes a child of this one: those still in this process's
// session are ended when the run ends, those in a session of their own
// (setsid) are left alone - they are the tool's business. An orphan cannot
// be told to which tool it belonged, so none is ended while the run goes
// on; only the ended ones are reaped then, so that they do not pile up.
//
// A child this process started itself (ChildGroups.h: recorded, retired or
// not) is never waited for nor signalled here: its own SpawnedChild reaps
// it and reads its status.

#include <string>
#include <vector>

// An adopted orphan that refused the signal (a process of another user, a
// set-uid program): left running, not waited for.
struct RefusingOrphan {
    int pid;
    std::string commandName;  // its /proc "comm"; empty when unknown
};

// Makes this process the subreaper of its descendants. False when the
// system refuses (the orphans then go to init as before, and the other
// operations do nothing).
bool adoptToolOrphans();

// Opens, once, a descriptor on the children list of this process's main
// thread, where the orphans come, so that they are found later with no
// descriptor free (the fatal handler among others). Nothing when not
// adopting, when it is open already, or when it cannot be opened now
// (tried again at the next call; the search then opens what it needs).
// For the run to call before each tool it starts: a run that starts no
// tool spends no descriptor on it.
void keepToolOrphansInSight();

// Whether adoptToolOrphans succeeded.
bool adoptingToolOrphans();

// Reaps the adopted orphans that have ended, each by its own number (a
// child of this process's own, ended or not, stops none); nothing when not
// adopting or when another thread is at it. For the run to call when it
// has reaped a tool of its own.
void reapEndedToolOrphans();

// Ends the adopted orphans that are in this process's session (each with
// the group it leads: SIGKILL), again as their own orphans come up, pass
// after pass until one finds nothing to reap or kill, and reaps every
// adopted orphan that has ended; those in a session of their own are left
// running. One that refuses the signal is not waited for: it is returned
// (once each), the others are gone. Gives up after `milliseconds` (a
// process stuck in the kernel). Nothing when not adopting. For the end of
// the run: a tool still running then loses the processes it moved out of
// its group.
std::vector<RefusingOrphan> endToolOrphans(int milliseconds);

// The same from a fatal signal's handler, once the tools' groups are
// killed: async-signal-safe (raw system calls, the stack only, no lock,
// nothing reaped). Waits at most `milliseconds` for the killed tools and
// orphans to end, so that what they moved out of their groups comes to
// this process and is killed too; those that refuse the signal are not
// waited for.
void killToolOrphansNow(int milliseconds);
