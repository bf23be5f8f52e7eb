#pragma once
// Ending a process by its id and starting a program in the background.

#include <cstdint>
#include <string>

// Ends process Pid when it runs the program Ocekavany_Nazev (an executable's file name
// such as "TRIVASTO.EXE", compared without regard to case). A process that ended and
// whose id was given to another program is never hit.
// 0 ended; 1 the process could not be opened for an unexpected reason; 2 the signal
// failed; 3 no such process, no access, or another program runs under that id.
int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev);

// Starts Program without arguments as a detached process (own session, standard
// streams on /dev/null) and does not wait for it. False when it cannot be started.
bool Spustit_Na_Pozadi(const std::string& Program);
