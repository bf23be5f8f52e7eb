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

bool TForm1::TerminateProcessByID(int32_t PID, const std::string& Program) {
  // Only the expected program is ended: an id from an old record may by now belong to
  // another process, which then counts as not found.
  const int Vysledek = Ukoncit_Proces(PID, Program);
  if (Vysledek == 0) return true;
  const std::string Text =
      CZ("Chyba ve funkci TerminateProcessByID č. ") + std::to_string(Vysledek) + "...";
  Log_Zapsat(Log_Chyby, Text);
  Zobraz_Stav(true, Text);
  return false;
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
    Log_Zapsat(Log_Chyby, Text + CZ(" SQL dotaz: ") + Dotaz);
    Zobraz_Stav(true, Text);
    Timer_Aktivity->Tag = 0;
    return;
  }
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
  std::string Bunky[7];
  for (int Sloupec = 0; Sloupec < 7; ++Sloupec) SQL_Hodnota(SQL, 0, Sloupec, Bunky[Sloupec]);
  const std::string& Ukonceno = Bunky[1];
  int32_t P1 = 0, P2 = 0;
  const bool Platne_P1 = Id_Procesu_Z_Textu(Bunky[2], P1);
  const bool Platne_P2 = Id_Procesu_Z_Textu(Bunky[3], P2);
  const std::string& Posledni_Aktivita = Bunky[4];
  const int64_t Necinnost = Sekundy_Necinnosti(Bunky[6]);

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

  if (Necinnost < static_cast<int64_t>(Ini.Doba_Necinnosti) * 60) {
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
                             CZ(" nemá platné ID procesu (TRIVASTO.EXE: \"") + Bunky[2] +
                             CZ("\", ROBOCOPY.EXE: \"") + Bunky[3] + CZ("\")...");
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Aktivity->Tag = 0;
    return;
  }

  Log_Zapsat(Log_OK, CZ("Aplikace TRIVASTO.EXE / ") + Nazev_Zalohy + CZ(": poslední aktivita: ") +
                         Posledni_Aktivita);
  // One process: its id in the log, its status line, and with an id above 0 its end with
  // the result in both. The backup's status is red from the start, the copy tool's not.
  auto Ukoncit = [&](int32_t Pid, const std::string& Program, const std::string& V_Logu,
                     bool Cerveny) {
    const std::string Radek = CZ("    -> ukončení aplikace ") + V_Logu + ": ";
    Log_Zapsat(Log_OK, Radek + "PID = " + std::to_string(Pid));
    const std::string Stav = CZ("Ukončuji ") + Program + CZ(", proces: ") + std::to_string(Pid) + "...";
    Zobraz_Stav(Cerveny, Stav);
    if (Pid > 0) {
      const bool Ukoncen = TerminateProcessByID(Pid, Program);
      Log_Zapsat(Log_OK, Radek + (Ukoncen ? "OK" : "ERROR"));
      Zobraz_Stav(true, Stav + (Ukoncen ? " OK" : " ERROR"));
    }
    Pauza(1);
    Zpracovat_Zpravy();
  };
  Ukoncit(P1, APLIKACE_TRIVASTO, "Trivasto.exe", true);
  Ukoncit(P2, "ROBOCOPY.EXE", "RoboCopy.exe", false);

  Log_Zapsat(Log_OK, CZ("Spouštím aplikaci Trivasto.exe / ") + Nazev_Zalohy);
  Zobraz_Stav(false, CZ("Spouštím aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy + "...");
  // A backup that did not start shows as the old, inactive record again, and the next
  // checks repeat the restart; each failed start says why.
  const std::string Program = V_Adresari(Adresar_Programu(), "Trivasto.exe");
  int64_t Id_Procesu = 0;
  std::string Duvod;
  if (!Spustit_Program(Program, Uvozovat_Parametr(Nazev_Zalohy), true, Id_Procesu, &Duvod)) {
    const std::string Text = CZ("Aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy +
                             CZ(" se nepodařilo spustit... (") + Program + ": " + Duvod + ")";
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
  }
  Pauza(10);
  Zpracovat_Zpravy();
  Timer_Aktivity->Tag = 0;
}
