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

// How much younger than its run, or than its run's last activity, a run's process may
// seem: those times are kept in whole seconds by the database server (and written by
// another computer's clock), the process's age is measured here.
inline constexpr int64_t Tolerance_Veku_ms = 2000;

// How long ago, by the clocks that wrote the run record, the run began and its last
// activity was (the idle time as really elapsed; with no activity yet, since the run
// began); -1 when unknown.
struct TVek_Behu {
  int64_t Od_Startu_ms = -1;
  int64_t Od_Aktivity_ms = -1;
};

// The run's backup application: the process runs Program, its one parameter names the
// job Zaloha, letter case aside (a process whose command line cannot be read is judged
// by the rest), and it has run since before the run began or since before the run's last
// activity. An id passes to another process only after its holder ended, which is after
// the run's last activity, so the second way needs no agreement of clocks at the start.
bool Je_Zaloha_Behu(const platforma::TProces& P, const std::string& Program,
                    const std::string& Zaloha, const TVek_Behu& Vek);
// The run's copy tool: the process runs Program and was started, after it, by the run's
// backup application Zaloha (directly or through a command interpreter that the backup
// application started), or it has run since before the run's last activity, which holds
// also when its backup application is gone. Zaloha is null when the run's backup
// application was not found.
bool Je_Kopie_Behu(const platforma::TProces& P, const std::string& Program,
                   const platforma::TProces* Zaloha, const TVek_Behu& Vek);

// The running process of Program that is a backup of the job Zaloha (its one parameter
// names the job, letter case aside), or one whose command line cannot be read; the first
// found in Nalez, a backup of the job before one that cannot be read. 0 none; 1 a backup
// of the job; 2 one whose parameter cannot be read; 3 the list of processes cannot be
// read.
int Bezici_Zaloha(const std::string& Program, const std::string& Zaloha, platforma::TProces& Nalez);
