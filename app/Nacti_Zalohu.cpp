// The job lookup, run once on the first activation of the main window: the job is found
// as a job of this computer or as one that backs up a share of it, kept in Zaloha, and
// the activity check starts.

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Trivasto_hlidac_f.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "sql/SQLUnit.h"
#include "util/Rutiny.h"
#include "util/Text.h"

void TForm1::Nacti_Zalohu() {
  // Drawn before the database is asked.
  Okno->Prekreslit();
  Zpracovat_Zpravy();
  Log_Zapsat(Log_OK, CZ("Aplikace ") + Aplikace + " / " + Nazev_Zalohy + CZ(" spuštěna..."));
  Vzdalena_Zaloha = false;
  const std::string Cteni = CZ("Čtu informace o záloze dat ") + Nazev_Zalohy + "...";
  Zobraz_Stav(false, Cteni);

  const std::string& Databaze = Ini.Databaze.Database;
  // Each failure: one line in the error log, a red status line, the end in 2 seconds.
  auto Selhani = [&](const std::string& Text, const std::string& Dotaz) {
    // A session closed meanwhile (the close handler ran while messages were processed):
    // the program is ending, with nothing to report.
    if (!SQL_Je_Otevreno(SQL)) return;
    Log_Zapsat(Log_Chyby, Bez_Ridicich_Znaku(Text) + "\r" + CZ("SQL dotaz: ") + Bez_Ridicich_Znaku(Dotaz));
    Zobraz_Stav(true, Text);
    Ohlasit_Udalost(Udalost(Udalost_Start_Selhal, Bez_Ridicich_Znaku(Text)));
    Kod_Konce = Kod_Bez_Zalohy;
    Timer_Konec->Spustit();
  };
  const std::string Chyba_Cteni =
      CZ("Chyba při čtení řídící databáze \"") + Databaze + "\"...";

  std::string Dotaz = Dotaz_Lokalni_Zalohy(Pocitac, Nazev_Zalohy);
  if (SQL_Dotaz(SQL, Dotaz) != 0) return Selhani(Chyba_Cteni, Dotaz);
  if (SQL.Pocet_Radku == 0) {
    Dotaz = Dotaz_Vzdalene_Zalohy(Pocitac, Nazev_Zalohy);
    if (SQL_Dotaz(SQL, Dotaz) != 0) return Selhani(Chyba_Cteni, Dotaz);
    if (SQL.Pocet_Radku == 0)
      return Selhani(CZ("V řídící databázi \"") + Databaze +
                         CZ("\" nebyl nalezen žádný adekvátní záznam..."),
                     Dotaz);
    Vzdalena_Zaloha = true;
  }
  if (SQL.Pocet_Radku >= 2)
    return Selhani(CZ("V řídící databázi \"") + Databaze +
                       CZ("\" byla nalezena nekonzistence záznamů..."),
                   Dotaz);

  // A job of this computer works unseen, unless someone is developing the program.
  if (!Vzdalena_Zaloha && !Bezi_Vyvojove_Prostredi()) Okno->Skryt();

  std::string* const Pole[] = {&Zaloha.pc,       &Zaloha.data_name, &Zaloha.data_host,
                               &Zaloha.zdroj,    &Zaloha.cil,       &Zaloha.spusteno,
                               &Zaloha.ukonceno, &Zaloha.posledni_sms};
  for (int Sloupec = 0; Sloupec < 8; ++Sloupec) SQL_Hodnota(SQL, 0, Sloupec, *Pole[Sloupec]);
  // Each check connects for its own read; nothing is held in between.
  SQL_Odpojit(SQL);

  Zobraz_Stav(false, Cteni + CZ(" OK..."));
  Pauza(1);
  Zobraz_Stav(false, CZ("Spouštím časovač..."));
  Timer_Aktivity->Tag = 0;
  // The checks keep their interval, each watchdog at a moment of its own within it:
  // watchdogs started together (their backups start at the same hour) do not knock on
  // the server together, nor all at once when it is back after an outage.
  Timer_Aktivity->Spustit_Po(Prvni_Kontrola_ms(Timer_Aktivity->Interval()));
  Zobraz_Stav(false, CZ("Spouštím časovač... OK..."));
  Pauza(1);
  Timer_AktivityTimer();
}
