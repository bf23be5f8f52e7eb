#pragma once
// Waiting for a child process that a test started (Linux).

#include <sys/types.h>

namespace test {

// Waits at most Limit_s for the child Pid; one still running then is killed. Its exit
// code; -1 when it was killed or ended by a signal.
int Pockat_Na_Potomka(pid_t Pid, int Limit_s);

}  // namespace test
