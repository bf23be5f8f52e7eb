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

namespace platforma {
struct TProces;
}

// How much younger than its run a run's process may seem: the run's start is kept in
// whole seconds by the database server, the process's age is measured here.
inline constexpr int64_t Tolerance_Veku_ms = 2000;

// The run's backup application: the process runs Program, started no later than the run
// began (Vek_Behu_ms: how long ago, by the server's clock; -1 when unknown), and its one
// parameter names the job Zaloha, letter case aside. A process whose command line cannot
// be read is judged by its name and age alone.
bool Je_Zaloha_Behu(const platforma::TProces& P, const std::string& Program,
                    const std::string& Zaloha, int64_t Vek_Behu_ms);
// The run's copy tool: the process runs Program and was started, after it, by the run's
// backup application Zaloha, directly or through a command interpreter that the backup
// application started.
bool Je_Kopie_Behu(const platforma::TProces& P, const std::string& Program,
                   const platforma::TProces& Zaloha);
