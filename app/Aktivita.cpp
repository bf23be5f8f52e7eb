// The activity check, run once right after the job lookup and then by Timer_Aktivity
// every 10 seconds: the job's newest run record decides whether the run has ended, is
// active, or hangs; a hung run of this computer is ended and started again.

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Trivasto_hlidac_f.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "sql/SQLUnit.h"
#include "util/Procesy.h"
#include "util/Rutiny.h"
#include "util/Text.h"

#include <chrono>
#include <thread>

bool TForm1::TerminateProcessByID(int32_t /*PID*/, TProces_Behu& Proces, std::string& Zustava) {
  auto Chyba = [&](int Cislo) {
    const std::string Text =
        CZ("Chyba ve funkci TerminateProcessByID č. ") + std::to_string(Cislo) + "...";
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
    return false;
  };
  // Only a process found to be the run's own is ended; any other holder of the id, or
  // none, counts as not found.
  if (Proces.Nalez == 1) return Chyba(1);
  if (Proces.Nalez == 4) {
    // Not even to be looked at (another user's on Windows): it may be the run's backup,
    // which must not get a second one beside it.
    Zustava = CZ("přístup odepřen");
    return Chyba(3);
  }
  if (Proces.Nalez != 0) return Chyba(3);
  switch (Ukoncit_Proces_Behu(Proces.Proces)) {
    case 0:
      break;
    case 3:
      return true;  // it ended by itself meanwhile
    case 4:
      Zustava = CZ("přístup odepřen");
      return Chyba(3);
    default:
      Zustava = CZ("systém ukončení odmítl");
      return Chyba(2);
  }
  // The end is asked for, not waited for, by the system (on Windows a process stuck in
  // I/O lingers): a new backup must not start beside one that is still there.
  const auto Od = std::chrono::steady_clock::now();
  while (!platforma::Proces_Skoncil(Proces.Proces)) {
    if (std::chrono::steady_clock::now() - Od >= std::chrono::milliseconds(Limit_Konce_ms)) {
      Zustava = CZ("proces po ") + std::to_string((Limit_Konce_ms + 999) / 1000) +
                CZ(" s stále běží");
      return false;
    }
    Zpracovat_Zpravy();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void TForm1::Timer_AktivityTimer() {
  // Pending messages are processed inside a check, so a tick may arrive during one:
  // the busy mark turns it away.
  if (Timer_Aktivity->Tag > 0) return;
  Timer_Aktivity->Tag = 1;
  Okno->Prekreslit();
  Zpracovat_Zpravy();

  Zobraz_Stav(false, CZ("Kontroluji záložní aplikaci..."));
  const std::string Dotaz = Dotaz_Aktivity(Zaloha.pc, Zaloha.data_name);
  // The close handler may run while messages are processed (also inside a statement
  // that connects again) and close the session: the program is ending and the result
  // read is gone, so the check ends without a word.
  auto Zavreno = [this] {
    if (SQL_Je_Otevreno(SQL)) return false;
    Timer_Aktivity->Tag = 0;
    return true;
  };
  if (SQL_Dotaz(SQL, Dotaz) != 0) {
    if (Zavreno()) return;
    const std::string Text =
        CZ("Chyba při čtení řídící databáze (záloha ") + Nazev_Zalohy + ")...";
    Log_Zapsat(Log_Chyby, Text + CZ(" SQL dotaz: ") + Bez_Ridicich_Znaku(Dotaz));
    Zobraz_Stav(true, Text);
    Timer_Aktivity->Tag = 0;
    return;
  }
  // The run's age is counted on from here to the moment its processes are examined.
  const int64_t Precteno_ms = Monotonni_ms();
  Zobraz_Stav(false, CZ("Kontroluji záložní aplikaci... OK..."));
  Pauza(1);
  Zpracovat_Zpravy();
  if (Zavreno()) return;

  Zobraz_Stav(false, CZ("Hledám záložní aplikaci..."));
  if (SQL.Pocet_Radku == 0) {
    const std::string Text = CZ("Záloha ") + Nazev_Zalohy + CZ(" nenalezena...");
    Log_Zapsat(Log_OK, Text);
    Zobraz_Stav(true, Text);
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Aktivity->Tag = 0;
    return;
  }
  Zobraz_Stav(false, CZ("Hledám záložní aplikaci... OK..."));
  Pauza(1);
  Zpracovat_Zpravy();
  if (Zavreno()) return;

  Zobraz_Stav(false, CZ("Kontroluji procesy zálohy dat ") + Nazev_Zalohy + "...");
  std::string Bunky[9];
  for (int Sloupec = 0; Sloupec < 9; ++Sloupec) SQL_Hodnota(SQL, 0, Sloupec, Bunky[Sloupec]);
  const std::string& Ukonceno = Bunky[1];
  int32_t P1 = 0, P2 = 0;
  const bool Platne_P1 = Id_Procesu_Z_Textu(Bunky[2], P1);
  const bool Platne_P2 = Id_Procesu_Z_Textu(Bunky[3], P2);
  const std::string& Posledni_Aktivita = Bunky[4];
  const int64_t Necinnost = Sekundy_Necinnosti(Bunky[6]);
  const int64_t Vek_Behu_s = Sekundy_Z_Textu(Bunky[7]);  // -1: unknown
  const std::string& Zaznam = Bunky[8];

  if (Ukonceno != "0000-00-00 00:00:00") {
    const std::string Text = CZ("Záloha ") + Nazev_Zalohy + CZ(" ukončena...");
    Log_Zapsat(Log_OK, Text);
    Zobraz_Stav(false, Text);
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Konec->Spustit();
    Timer_Aktivity->Zastavit();
    Timer_Aktivity->Tag = 0;
    return;
  }

  Zobraz_Stav(false, CZ("Poslední aktivita: ") + std::to_string(Necinnost) + " s");
  Pauza(1);
  Zpracovat_Zpravy();
  if (Zavreno()) return;  // nothing is ended or started for a program that is ending

  const int64_t Limit_s = static_cast<int64_t>(Ini.Doba_Necinnosti) * 60;
  if (Necinnost < Limit_s) {
    Timer_Aktivity->Tag = 0;
    return;
  }
  // Once restarted, a hung record stays the newest until the new backup writes its own:
  // it gets the limit again, counted from that start, before it is acted on again.
  if (!Restartovany_Zaznam.empty() && Zaznam == Restartovany_Zaznam &&
      Monotonni_ms() - Restart_ms < Limit_s * 1000) {
    Timer_Aktivity->Tag = 0;
    return;
  }
  if (Vzdalena_Zaloha) {
    // The processes of a remote job are not on this computer: only the watch ends.
    Zpracovat_Zpravy();
    Timer_Konec->Spustit();
    Timer_Aktivity->Zastavit();
    Timer_Aktivity->Tag = 0;
    return;
  }

  if (!Platne_P1 || !Platne_P2) {
    // Without a readable id the hung backup cannot be ended, and starting another beside
    // it would run the job twice: nothing is done for this record but saying why.
    const std::string Text = CZ("Záznam zálohy ") + Nazev_Zalohy +
                             CZ(" nemá platné ID procesu (TRIVASTO.EXE: \"") + Bez_Ridicich_Znaku(Bunky[2]) +
                             CZ("\", ROBOCOPY.EXE: \"") + Bez_Ridicich_Znaku(Bunky[3]) + CZ("\")...");
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Aktivity->Tag = 0;
    return;
  }

  Log_Zapsat(Log_OK, CZ("Aplikace TRIVASTO.EXE / ") + Nazev_Zalohy + CZ(": poslední aktivita: ") +
                         Bez_Ridicich_Znaku(Posledni_Aktivita));
  // Both processes are told before either is ended: once the backup application is gone,
  // its copy tool's parent no longer says whose it was. The backup application is the
  // run's when it is Trivasto.exe, started no later than the run began, for this job;
  // the copy tool when that very process started it.
  TProces_Behu Zaloha_P, Kopie_P;
  const int64_t Vek_Behu_ms =
      Vek_Behu_s < 0 ? -1 : Vek_Behu_s * 1000 + (Monotonni_ms() - Precteno_ms);
  if (P1 > 0) {
    Zaloha_P.Nalez = platforma::Otevrit_Proces(P1, Zaloha_P.Proces);
    if (Zaloha_P.Nalez == 0 &&
        !Je_Zaloha_Behu(Zaloha_P.Proces, APLIKACE_TRIVASTO, Nazev_Zalohy, Vek_Behu_ms))
      Zaloha_P.Nalez = 3;
  }
  if (P2 > 0) {
    Kopie_P.Nalez = Zaloha_P.Nalez == 0 ? platforma::Otevrit_Proces(P2, Kopie_P.Proces) : 3;
    if (Kopie_P.Nalez == 0 && !Je_Kopie_Behu(Kopie_P.Proces, "ROBOCOPY.EXE", Zaloha_P.Proces))
      Kopie_P.Nalez = 3;
  }

  // One process: its id in the log, its status line, and with an id above 0 its end with
  // the result in both. The backup's status is red from the start, the copy tool's not.
  bool Bezi_Dal = false;  // a process of the run is still there
  auto Ukoncit = [&](int32_t Pid, TProces_Behu& Proces, const std::string& Program,
                     const std::string& V_Logu, bool Cerveny) {
    const std::string Radek = CZ("    -> ukončení aplikace ") + V_Logu + ": ";
    Log_Zapsat(Log_OK, Radek + "PID = " + std::to_string(Pid));
    const std::string Stav = CZ("Ukončuji ") + Program + CZ(", proces: ") + std::to_string(Pid) + "...";
    Zobraz_Stav(Cerveny, Stav);
    if (Pid > 0) {
      std::string Zustava;
      const bool Ukoncen = TerminateProcessByID(Pid, Proces, Zustava);
      if (!Zustava.empty()) {
        Bezi_Dal = true;
        const std::string Text = CZ("Proces ") + Program + " (PID " + std::to_string(Pid) +
                                 CZ(") zálohy ") + Nazev_Zalohy + CZ(" nelze ukončit: ") + Zustava +
                                 CZ("; zálohu znovu nespouštím...");
        Log_Zapsat(Log_Chyby, Text);
        Zobraz_Stav(true, Text);
      }
      Log_Zapsat(Log_OK, Radek + (Ukoncen ? "OK" : "ERROR"));
      Zobraz_Stav(true, Stav + (Ukoncen ? " OK" : " ERROR"));
    }
    Pauza(1);
    Zpracovat_Zpravy();
  };
  Ukoncit(P1, Zaloha_P, APLIKACE_TRIVASTO, "Trivasto.exe", true);
  Ukoncit(P2, Kopie_P, "ROBOCOPY.EXE", "RoboCopy.exe", false);
  if (Bezi_Dal) {
    // Never a second backup beside one that lives: the next check tries again.
    Timer_Aktivity->Tag = 0;
    return;
  }

  Log_Zapsat(Log_OK, CZ("Spouštím aplikaci Trivasto.exe / ") + Nazev_Zalohy);
  Zobraz_Stav(false, CZ("Spouštím aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy + "...");
  // A backup that did not start shows as the old, inactive record again, and the next
  // checks repeat the restart; each failed start says why. It runs in the program's
  // folder, whatever folder the watchdog was started in (System32 under the Task
  // Scheduler), as when it is started from its icon.
  const std::string Program = V_Adresari(Adresar_Programu(), "Trivasto.exe");
  int64_t Id_Procesu = 0;
  std::string Duvod;
  if (Spustit_Program(Program, Uvozovat_Parametr(Nazev_Zalohy), true, Id_Procesu, &Duvod,
                      Adresar_Programu())) {
    Restartovany_Zaznam = Zaznam;
    Restart_ms = Monotonni_ms();
  } else {
    const std::string Text = CZ("Aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy +
                             CZ(" se nepodařilo spustit... (") +
                             Bez_Ridicich_Znaku(Program + ": " + Duvod) + ")";
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
  }
  Pauza(10);
  Zpracovat_Zpravy();
  Timer_Aktivity->Tag = 0;
}
