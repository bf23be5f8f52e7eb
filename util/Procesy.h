#pragma once
// Ending a process by its id and starting a program in the background.

#include <cstdint>
#include <string>
#include <vector>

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

// The run's backup application: the process runs Program, its first parameter names the
// job Zaloha as the control database matches names (what follows does not matter) (a
// process whose command line cannot be read is judged by the rest), and it has run since
// before the run began or since before the run's last
// activity. An id passes to another process only after its holder ended, which is after
// the run's last activity, so the second way needs no agreement of clocks at the start.
bool Je_Zaloha_Behu(const platforma::TProces& P, const std::string& Program,
                    const std::string& Zaloha, const TVek_Behu& Vek);

// Why a process is, or is not, the run's: what Je_Zaloha_Behu and Je_Kopie_Behu decide
// by, for the watchdog and for the administrator's dry run alike.
enum class TPosudek_Procesu {
  Behu,                // the run's: the backup application of this job from before the run's
                       // time, or the copy tool its backup application started
  Behu_Bez_Parametru,  // the run's backup application as far as can be told: its command
                       // line cannot be read
  Behu_Sirotek,        // the run's copy tool without its backup application: it copies the
                       // job's folders and has run since before the last activity
  Jiny_Program,        // another program holds the id
  Jina_Zaloha,         // a backup application of another job
  Mladsi,              // started after the run's time: the id has passed to it
  Cizi_Zaloha,         // a copy tool started by another living backup application
  Sirotek_Jinde,       // a copy tool without its backup application, copying other folders
};
inline bool Je_Posudek_Behu(TPosudek_Procesu P) {
  return P == TPosudek_Procesu::Behu || P == TPosudek_Procesu::Behu_Bez_Parametru ||
         P == TPosudek_Procesu::Behu_Sirotek;
}
TPosudek_Procesu Posoudit_Zalohu(const platforma::TProces& P, const std::string& Program,
                                 const std::string& Zaloha, const TVek_Behu& Vek);
// What ties a copy tool to its job: the job's backup application (its program name) and
// the folders it copies from and to (the job's zdroj and cil).
struct TZaloha_Kopie {
  std::string Program_Zalohy;
  std::string Zdroj;
  std::string Cil;
};

// The run's copy tool: the process runs Program and was started, after it, by the run's
// backup application Zaloha (directly or through a command interpreter that the backup
// application started). One that another living backup application started (another
// job's, or one started after the run) is never the run's, whatever its age. One whose
// backup application is gone (or that another program started) is the run's only when it
// has run since before the run's last activity and one of its parameters is the job's
// source or target folder or lies in it. Zaloha is null when the run's backup application
// was not found.
bool Je_Kopie_Behu(const platforma::TProces& P, const std::string& Program,
                   const platforma::TProces* Zaloha, const TVek_Behu& Vek,
                   const TZaloha_Kopie& Ulohy);
TPosudek_Procesu Posoudit_Kopii(const platforma::TProces& P, const std::string& Program,
                                const platforma::TProces* Zaloha, const TVek_Behu& Vek,
                                const TZaloha_Kopie& Ulohy);
// The copy tools (Program) that the backup application Zaloha, held, started itself or
// through a command interpreter it started: each opened and held, for ending.
void Kopie_Spustene(const platforma::TProces& Zaloha, const std::string& Program,
                    const std::string& Program_Zalohy, std::vector<platforma::TProces>& Kopie);

// The running process of Program that is a backup of the job Zaloha (its first parameter
// names the job as the control database matches names), or one whose command line cannot
// be read; the first found in Nalez, a backup of the job before one that cannot be read. 0 none; 1 a backup
// of the job; 2 one whose parameter cannot be read; 3 the list of processes cannot be
// read. The process Krome (one about to be ended) is passed by.
int Bezici_Zaloha(const std::string& Program, const std::string& Zaloha, platforma::TProces& Nalez,
                  int64_t Krome = 0);
