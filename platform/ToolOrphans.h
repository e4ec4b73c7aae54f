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

// Makes this process the subreaper of its descendants. False when the
// system refuses (the orphans then go to init as before, and the other
// operations do nothing).
bool adoptToolOrphans();

// Whether adoptToolOrphans succeeded.
bool adoptingToolOrphans();

// Reaps the adopted orphans that have ended, as far as the first ended
// child that is this process's own; nothing when not adopting or when
// another thread is at it.
void reapEndedToolOrphans();

// Ends the adopted orphans that are in this process's session (each with
// the group it leads: SIGKILL), again as their own orphans come up, and
// reaps every adopted orphan that has ended; those in a session of their
// own are left running. Gives up after `milliseconds` (a process stuck in
// the kernel). Nothing when not adopting. For the end of the run: a tool
// still running then loses the processes it moved out of its group.
void endToolOrphans(int milliseconds);

// The same from a fatal signal's handler: async-signal-safe (raw system
// calls, no heap, no lock), a few short rounds, nothing reaped.
void killToolOrphansNow();
