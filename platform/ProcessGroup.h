#pragma once
// Process groups for child processes: a child that leads a group of its
// own can be stopped together with everything it started (a wrapper
// script's grandchildren would otherwise keep running and keep its output
// pipes open).

#include <cstdint>

// Makes the calling process the leader of a new process group. Meant for a
// child between fork and exec; async-signal-safe. False when it fails (the
// child then stays in its parent's group).
bool becomeProcessGroupLeader();

// Sends SIGKILL to every process of the group `leader` leads. False when no
// such group exists (any more) or the signal could not be sent; never
// signals anything for a leader of 0 or less.
bool killProcessGroup(std::int64_t leader);
