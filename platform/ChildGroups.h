#pragma once
// The process groups of the child processes that are running now, kept so
// that a fatal signal can end them before this process ends: a tool must
// not outlive the run that started it. A fixed table of atomics, readable
// from a signal handler; every operation may be called from several threads
// at once.

// Records the group `leader` leads. False when the table is full or the
// run is ending (killRememberedChildGroups has begun: the group then might
// not be ended by the fatal signal) or `leader` is not a process id. Safe in
// a child that shares this process's memory before it runs its program.
bool rememberChildGroup(int leader);

// Forgets the group `leader` leads, retired or not; nothing when it is not
// recorded.
void forgetChildGroup(int leader);

// Retires the group `leader` leads while its leader is being reaped: a
// fatal signal no longer ends it (once reaped, its number may name another
// group), but the leader still counts as a child of this process's own
// (ownChild) until it is forgotten.
void retireChildGroup(int leader);

// Whether `pid` is a child this process started and has not forgotten: its
// group is recorded, retired or not. What else is a child of this process
// was adopted (platform/ToolOrphans.h).
bool ownChild(int pid);

// Whether the group `leader` leads is recorded.
bool childGroupRemembered(int leader);

// Whether the leader of a recorded group (not retired) is still running.
// Async-signal-safe: only atomics and waitid(2), nothing reaped.
bool rememberedChildRunning();

// Sends SIGKILL to every recorded group, and refuses every group recorded
// from then on. Async-signal-safe: only atomics and kill(2).
void killRememberedChildGroups();
