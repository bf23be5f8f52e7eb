#pragma once
// Events for the administrator: what the watchdog did or could not do that someone
// should hear of (a hung backup ended and started again, one that could not be, an
// unreachable control database, a start that failed). Each goes to the system's log
// (the journal or syslog, the Windows event log) and to the command the administrator
// named, once per occurrence: callers report an occurrence, never each check of it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Udalosti_Systemu.h"

// The kinds: the Windows event IDs, the same numbers on Linux (TRIVASTO_UDALOST). Each
// has its message in the program's message table (log/Udalosti.mc).
enum TDruh_Udalosti : uint32_t {
  Udalost_Zkouska = 1000,              // the administrator tries the alert path (information)
  Udalost_Zaloha_Obnovena = 1001,      // hung, its processes ended, started again (warning)
  Udalost_Nelze_Ukoncit = 1002,        // a process of the hung run cannot be ended (error)
  Udalost_Stale_Bezi = 1003,           // a process asked to end still runs (error)
  Udalost_Druha_Zaloha = 1004,         // a start refused: a backup of the job may run (error)
  Udalost_Nespustena = 1005,           // the backup could not be started again (error)
  Udalost_Vzdalena_Visi = 1006,        // a remote job hangs, only watched here (warning)
  Udalost_Databaze_Nedostupna = 1007,  // the control database fails beyond the limit (error)
  Udalost_Databaze_Dostupna = 1008,    // it answers again (information)
  Udalost_Start_Selhal = 1009,         // the watchdog cannot start its watch (error)
  Udalost_Pokusy_Vycerpany = 1010,     // started again N times, the hang persists (error)
};

// Every kind with its level, as the table that the message table and the README follow.
struct TPopis_Udalosti {
  TDruh_Udalosti Druh;
  platforma::Uroven_Udalosti Uroven;
};
inline constexpr TPopis_Udalosti Druhy_Udalosti[] = {
    {Udalost_Zkouska, platforma::Uroven_Udalosti::Informace},
    {Udalost_Zaloha_Obnovena, platforma::Uroven_Udalosti::Varovani},
    {Udalost_Nelze_Ukoncit, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Stale_Bezi, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Druha_Zaloha, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Nespustena, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Vzdalena_Visi, platforma::Uroven_Udalosti::Varovani},
    {Udalost_Databaze_Nedostupna, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Databaze_Dostupna, platforma::Uroven_Udalosti::Informace},
    {Udalost_Start_Selhal, platforma::Uroven_Udalosti::Chyba},
    {Udalost_Pokusy_Vycerpany, platforma::Uroven_Udalosti::Chyba},
};

// One occurrence. Texts are cp1250; a field left empty is handed on empty.
struct TUdalost {
  TDruh_Udalosti Druh = Udalost_Zaloha_Obnovena;
  std::string Text;               // the watchdog's own line for it
  std::string Zaloha;             // the job
  std::string Pocitac;            // the computer
  std::string Procesy;            // the run's process ids ("1234, 1240")
  std::string Necinnost;          // seconds without activity
  std::string Posledni_Aktivita;  // the run's last activity as the record has it
};

// The fields in the order the message table's inserts follow (%2 ...), named as the
// journal and the command's environment have them.
platforma::TUdalost_Systemu Udalost_Systemu(const TUdalost& Udalost);

// Writes the event to the system's log and starts the command, returning at once. A
// failure of either never reaches the caller: a command that cannot be started, fails
// or is ended at its limit gives one line in the error log.
void Ohlasit_Udalost(const TUdalost& Udalost);

// The command line run for each event (cp1250, as the administrator wrote it in the
// INI file); empty: none.
extern std::string Prikaz_Pri_Udalosti;
// How long the command may run before it is ended.
extern int Limit_Prikazu_ms;

// The alert path tried by hand: event 1000 ("zkouška upozornění") of the computer Pocitac
// to the system's log under Program's name, then the command Prikaz run once with the
// event's fields filled with samples, waited for (at most Limit_Prikazu_ms). Zprava
// says what happened, a line each (cp1250). 0 the command ran and exited with 0; 1 no
// command is set, it could not be started, or it did not end well (Zprava says which).
int Vyzkouset_Udalost(const std::string& Program, const std::string& Pocitac, const std::string& Prikaz,
                      std::vector<std::string>& Zprava);
