#pragma once
// The watchdog's main window: a small strip with one centred status line, and the two
// timers that drive the watch of one backup job (the activity check and the end). The
// window is drawn by Trivasto_hlidac_f_Qt.cpp or Trivasto_hlidac_f_Win32.cpp; what it
// does is here.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "log/Logovani.h"
#include "log/Udalosti.h"

#include "platform/Platforma.h"
#include "ui/Casovac.h"
#include "ui/Okno.h"
#include "util/Hlidani.h"
#include "util/Stav_Hlidace.h"

// false for a job that runs on this computer, true for a job found as a remote one;
// it chooses the status colour and what the activity check does on inactivity.
extern bool Vzdalena_Zaloha;

// The job name from the command-line arguments (UTF-8, without the program's name).
// 0: Nazev_Zalohy is the one parameter in cp1250, upper-cased; 1: no usable parameter
// (none, an empty one, one that is no exact UTF-8 text of cp1250 characters, or one
// holding '/', '\', ':' or a control character, which cannot be part of the log files'
// names); 2: more than one parameter.
int Nazev_Z_Parametru(const std::vector<std::string>& Parametry, std::string& Nazev_Zalohy);

// The watchdog's exit codes (the Task Scheduler's last result): 0 it ended with its run,
// or as a second copy for a job already watched; 2 wrong arguments; 3 the control
// database could not be opened (Kod_Bez_Databaze, config/Start_Aplikace.h); 4 the job
// could not be looked up (not found, found twice, or the statement failed).
inline constexpr int Kod_Spatne_Parametry = 2;
inline constexpr int Kod_Bez_Zalohy = 4;

// How the window looks as laid out at design time.
namespace form1 {
inline constexpr char Trida[] = "TForm1";  // the window class another copy looks for
inline constexpr char Titulek[] = "Trivasto: hlídač";  // UTF-8, until the start names the job
inline constexpr TObdelnik Misto = {192, 142, 500, 40};  // client area
inline constexpr char Pismo[] = "MS Sans Serif";
inline constexpr int Pismo_Pixelu = 11;
inline constexpr int Stav_Bodu = 8;  // the status line: bold, 8 points, white
inline constexpr TBarva Stav_Barva = {255, 255, 255};
inline constexpr TObdelnik Stav_Misto = {212, 13, 75, 13};
inline constexpr TBarva Seda = {128, 128, 128};  // a job of this computer
inline constexpr TBarva Zelena = {0, 128, 0};    // a remote job
inline constexpr TBarva Cervena = {255, 0, 0};   // an error
inline constexpr int Konec_ms = 2000;
inline constexpr int Aktivita_ms = 10000;
}  // namespace form1

// The handlers the window's messages start: the first show and each activation
// FormActivate, a request of another copy Obslouzit_Instanci, the close FormClose (and
// then the message loop ends).
class TForm1_Udalosti {
 public:
  virtual void FormActivate() = 0;
  virtual void FormClose() = 0;
  // Another copy for the same job asks for the window of that class and caption.
  virtual void Obslouzit_Instanci(const std::string& Trida, const std::string& Titulek) = 0;

 protected:
  ~TForm1_Udalosti() = default;
};

// The drawing of the main window.
class TForm1_Okno : public TOkno {
 public:
  virtual void Nastavit_Barvu(const TBarva& Barva) = 0;
  // The status line's text (cp1250); gives the line's width as drawn.
  virtual int Nastavit_Stav(const std::string& Text) = 0;
  virtual void Umistit_Stav(int X, int Y) = 0;
  virtual bool Je_Minimalizovano() const = 0;
  // Restored when minimised, raised and activated.
  virtual void Do_Popredi() = 0;
  // Closes the window, which ends the program.
  virtual void Zavrit() = 0;
};

std::unique_ptr<TForm1_Okno> Nakreslit_Form1(TForm1_Udalosti& Udalosti);

// A process named by the run record, as found before anything is ended.
struct TProces_Behu {
  int Nalez = 3;  // 0 the run's own, held in Proces; 1 it could not be examined; 3 not the
                  // run's (no such process, another program, another job's, younger than
                  // the run and its last activity); 4 no access to it, and not known to be
                  // another program
  platforma::TProces Proces;
};

// A process of the run that was asked to end and stayed: held until it is gone, and no
// backup of the job is started while it lives.
struct TDrzeny_Proces {
  std::string Program;  // as the status lines name it ("ROBOCOPY.EXE")
  platforma::TProces Proces;
};

class TForm1 final : public TForm1_Udalosti {
 public:
  // The window as laid out at design time; FormCreate follows right after it.
  explicit TForm1(std::vector<std::string> Parametry);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Checks the command line (a wrong one ends the process after its message) and runs
  // the start-up sequence.
  void FormCreate();
  void Zobraz_Stav(bool Cervena, const std::string& Text);
  // Ends process PID of the run. Proces says whether the holder of the id was found to be
  // the run's own; any other counts as not found. A failure is logged and shown in red;
  // when the run's process may still be there, Zustava says why. True when it was ended
  // and is gone.
  bool TerminateProcessByID(int32_t PID, TProces_Behu& Proces, std::string& Zustava);
  // An error line that stays true from check to check: in the error log the first time,
  // then at most once per limit (a minute at least) with its count; on the status line
  // each time.
  void Chyba_Jednou(const std::string& Text);
  // A line of a try to end the run's processes, kept until the try is over; then
  // Dopsat_Ukonceni writes them: whole, or, when the try left a process running (Zustal)
  // as the last try did for the same record and processes (Klic), once per limit.
  void Zapsat_Ukonceni(TLog& Log, const std::string& Text);
  void Dopsat_Ukonceni(const std::string& Klic, bool Zustal);
  // An event of this job and computer with the watchdog's line for it.
  TUdalost Udalost(TDruh_Udalosti Druh, const std::string& Text) const;
  // An event of an occurrence that the next checks meet again (the same hung record, the
  // same held process): reported the first time Klic is met in this run, not again.
  void Ohlasit_Jednou(const std::string& Klic, const TUdalost& U);
  // The control database did not answer a check, or answered one: past the limit of
  // failures (the inactivity limit) one event, and one when it answers again; the end of
  // an outage is also a line in the course log, with its length and its last error.
  void Databaze_Neodpovida(const std::string& Text);
  void Databaze_Odpovida();
  // Whether the record just read counts for the watch: the server that answered took
  // writes or replicated them in step, and is the server of the previous check. When it
  // does not, the check counts as failed (the watch begins anew), the error log says what
  // was found once per state, and the course log says when it ends.
  bool Server_Vidi_Zapisy(const TServer_Cteni& Server);

  // What this watchdog is doing, written whole into JOB_stav.prom of its log folder
  // after each check (Trivasto_aktualizace.exe stav and monitoring read it); removed when
  // the watch ends.
  void Zapsat_Stav() noexcept;
  void Smazat_Stav() noexcept;

  void FormActivate() override;
  void FormClose() override;
  void Timer_KonecTimer();
  void Timer_AktivityTimer();
  void Nacti_Zalohu();
  void Obslouzit_Instanci(const std::string& Trida, const std::string& Titulek) override;

  std::unique_ptr<TForm1_Okno> Okno;
  std::unique_ptr<TCasovac> Timer_Konec;
  std::unique_ptr<TCasovac> Timer_Aktivity;  // Tag: 1 while an activity check runs

  bool Prvni_Aktivace = false;  // the job lookup has yet to run
  // The program's exit code once its window has closed: 0 after its run (or closed by
  // hand); Kod_Bez_Zalohy when the job could not be looked up.
  int Kod_Konce = 0;
  // What the watchdog has watched of its job's run, the backup it started and the starts
  // of the present hang: what each check decides from.
  TSledovani Sledovani;
  // What the last check saw, for the state file.
  TStav_Hlidace Stav_Hlidace;
  // The backup the watchdog started, held from its start (on Linux a pidfd, on Windows a
  // handle) while it is the run, so its id cannot pass to another process unnoticed.
  platforma::TProces Spustena;
  std::vector<TDrzeny_Proces> Drzene;  // the run's processes that outlived their end
  // The record and processes of the last try to end a run that left one of them
  // running (empty: none).
  std::string Nezdar_Ukonceni;
  std::vector<std::pair<TLog*, std::string>> Blok_Ukonceni;  // the lines of the present try
  std::string Nazev_Zalohy;     // the job name, upper-cased (cp1250)
  std::set<std::string> Ohlasene;  // the occurrences reported, by Ohlasit_Jednou's key
  int64_t Nedostupna_Od_ms = -1;   // the first failed read of this outage (Monotonni_ms); -1 none
  int64_t Nezdarene_Kontroly = 0;  // the checks of this outage that failed to read
  std::string Posledni_Chyba_Cteni;  // why the last of them failed, the client's text
  bool Vypadek_Zapsan = false;       // the outage's line stands in the error log
  bool Nedostupnost_Ohlasena = false;  // the outage's event has been reported
  // The state of the server whose records do not count now, as said in the error log
  // (Zapisuje: none), and since when (Monotonni_ms).
  TStav_Serveru Stav_Serveru = TStav_Serveru::Zapisuje;
  int64_t Stav_Serveru_Od_ms = -1;

 private:
  std::vector<std::string> Parametry_;  // UTF-8, as the program got them
};
