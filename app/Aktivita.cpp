// The activity check, run once right after the job lookup and then by Timer_Aktivity
// every 10 seconds: it reads the job's newest run record, lets the watch (util/Hlidani)
// decide whether the run has ended, is active, hangs, or has used up its starts, and
// carries that out: a hung run of this computer is ended and started again.

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Zaznam_Behu.h"
#include "app/Trivasto_hlidac_f.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "platform/Soubory_Aktualizace.h"
#include "sql/SQLUnit.h"
#include "util/Datum.h"
#include "util/Kopie_souboru.h"
#include "util/Procesy.h"
#include "util/Rutiny.h"
#include "util/Text.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long a report that stays true is not repeated: the limit, a minute at least.
int64_t Interval_Hlaseni_ms() { return std::max<int64_t>(Ini.Doba_Necinnosti, 1) * 60000; }

}  // namespace

void TForm1::Chyba_Jednou(const std::string& Text) {
  // Each text on its own: two held processes said by turns are each said once per limit.
  Log_Zapsat_Opakovane(Log_Chyby, Text, Monotonni_ms(), Interval_Hlaseni_ms());
  Zobraz_Stav(true, Text);
}

void TForm1::Zapsat_Ukonceni(TLog& Log, const std::string& Text) { Blok_Ukonceni.emplace_back(&Log, Text); }

void TForm1::Dopsat_Ukonceni(const std::string& Klic, bool Zustal) {
  // A try that failed as the one before it, for the same record and processes, is said
  // once per limit with its count; any other try, whole.
  const bool Opakovane = Zustal && Klic == Nezdar_Ukonceni;
  for (const auto& [Log, Text] : Blok_Ukonceni)
    Log_Zapsat_Opakovane(*Log, Text, Monotonni_ms(), Opakovane ? Interval_Hlaseni_ms() : 0);
  Blok_Ukonceni.clear();
  Nezdar_Ukonceni = Zustal ? Klic : std::string();
}

TUdalost TForm1::Udalost(TDruh_Udalosti Druh, const std::string& Text) const {
  TUdalost U;
  U.Druh = Druh;
  U.Text = Text;
  U.Zaloha = Nazev_Zalohy;
  U.Pocitac = Pocitac;
  return U;
}

void TForm1::Ohlasit_Jednou(const std::string& Klic, const TUdalost& U) {
  if (Ohlasene.insert(std::to_string(U.Druh) + "|" + Klic).second) Ohlasit_Udalost(U);
}

void TForm1::Databaze_Neodpovida(const std::string& Text) {
  const int64_t Ted = Monotonni_ms();
  if (Nedostupna_Od_ms < 0) Nedostupna_Od_ms = Ted;
  if (Nedostupnost_Ohlasena || Ted - Nedostupna_Od_ms < Interval_Hlaseni_ms()) return;
  Nedostupnost_Ohlasena = true;
  Ohlasit_Udalost(Udalost(Udalost_Databaze_Nedostupna, Text));
}

void TForm1::Databaze_Odpovida() {
  if (Nedostupna_Od_ms >= 0) {
    Log_Zapsat(Log_OK, CZ("Řídící databázi opět čtu (záloha ") + Nazev_Zalohy + CZ(")... (nezdařené kontroly: ") +
                           std::to_string(Nezdarene_Kontroly) + " za " +
                           std::to_string((Monotonni_ms() - Nedostupna_Od_ms) / 1000) +
                           CZ(" s, poslední chyba: ") + Posledni_Chyba_Cteni + ")");
  }
  Nedostupna_Od_ms = -1;
  Nezdarene_Kontroly = 0;
  Posledni_Chyba_Cteni.clear();
  if (!Nedostupnost_Ohlasena) return;
  Nedostupnost_Ohlasena = false;
  Ohlasit_Udalost(Udalost(Udalost_Databaze_Dostupna,
                          CZ("Řídící databáze opět odpovídá (záloha ") + Nazev_Zalohy + ")..."));
}

bool TForm1::Server_Vidi_Zapisy(const TServer_Cteni& Server) {
  const TPosudek_Serveru Posudek = Posoudit_Server(Server, Sledovani.Server, Interval_Kontrol_ms / 1000);
  // A refused lock leaves the server unnamed: it is still the one read before.
  if (!Server.Zamceno) {
    Sledovani.Server = Server.Identita;
    Sledovani.Nazev_Serveru = Bez_Ridicich_Znaku(Server.Nazev);
    Sledovani.Server_Jen_Pro_Cteni = Server.Jen_Pro_Cteni;
    Sledovani.Server_Galera = Server.Galera;
  }
  const std::string Nazev = Sledovani.Nazev_Serveru.empty() ? Ini.Databaze.Host : Sledovani.Nazev_Serveru;
  if (Zaznam_Plati(Posudek.Stav)) {
    if (Stav_Serveru_Od_ms >= 0)
      Log_Zapsat(Log_OK, CZ("Záznam zálohy ") + Nazev_Zalohy + CZ(" opět čtu ze serveru, který vidí její zápisy (") +
                             Nazev + CZ(")... (trvalo ") +
                             std::to_string((Monotonni_ms() - Stav_Serveru_Od_ms) / 1000) + " s)");
    Stav_Serveru = TStav_Serveru::Zapisuje;
    Stav_Serveru_Od_ms = -1;
    return true;
  }
  // What the watchdog could not believe, it did not watch: the watch begins anew.
  Sledovani_Znovu(Sledovani);
  const std::string Text = CZ("Server řídící databáze ") + Nazev + CZ(" nemusí vidět zápisy zálohy ") +
                           Nazev_Zalohy + " (" + Posudek.Duvod + CZ("); podle něj nic neukončuji...");
  if (Posudek.Stav != Stav_Serveru || Stav_Serveru_Od_ms < 0) {
    Log_Zapsat(Log_Chyby, Text);
    if (Stav_Serveru_Od_ms < 0) Stav_Serveru_Od_ms = Monotonni_ms();
    Stav_Serveru = Posudek.Stav;
  }
  Zobraz_Stav(true, Text);
  return false;
}

bool TForm1::TerminateProcessByID(int32_t /*PID*/, TProces_Behu& Proces, std::string& Zustava) {
  auto Chyba = [&](int Cislo) {
    const std::string Text =
        CZ("Chyba ve funkci TerminateProcessByID č. ") + std::to_string(Cislo) + "...";
    Zapsat_Ukonceni(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
    return false;
  };
  // Only a process found to be the run's own is ended; any other holder of the id, or
  // none, counts as not found.
  if (Proces.Nalez == 1) {
    // It may be the run's backup, which must not get a second one beside it.
    Zustava = CZ("proces nelze prověřit");
    return Chyba(1);
  }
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

void TForm1::Zapsat_Stav() noexcept {
  try {
    // A program that is ending writes nothing (the window's close handler removes it).
    if (!SQL_Je_Otevreno(SQL) || Log_OK.Soubor.empty()) return;
    if (Timer_Konec->Bezi()) return Smazat_Stav();
    TStav_Hlidace S = Stav_Hlidace;
    S.Zaloha = Nazev_Zalohy;
    S.Pocitac = Pocitac;
    S.Pid = platforma::Id_Tohoto_Procesu();
    // A server that may not see the backup's writes, or an outage (or nothing read yet),
    // comes before what was watched.
    S.Stav = Stav_Serveru_Od_ms >= 0                              ? "server_bez_zapisu"
             : Nedostupna_Od_ms >= 0 || Sledovani.Posledni_ms < 0 ? "ceka_na_databazi"
             : Vzdalena_Zaloha         ? "vzdalena"
             : Sledovani.Vzdano        ? "vzdano"
             : Sledovani.Spustena      ? "obnovuje"
                                       : "sleduje";
    S.Limit_s = static_cast<int64_t>(Ini.Doba_Necinnosti) * 60;
    S.Sledovano_s = Sledovano_ms(Sledovani, Monotonni_ms()) / 1000;
    S.Pokusy = Sledovani.Pokusy;
    S.Kontrola_s = Stena_ms() / 1000;
    S.Kontrola = DatumCas_Na_Text(Ted());
    platforma::Zapsat_Soubor_Nahradou(Soubor_Stavu(Adresar_Souboru(Log_OK.Soubor), Nazev_Zalohy),
                                      Stav_Na_Text(S), platforma::Prava_Noveho_Souboru());
  } catch (...) {
    // A state that cannot be written is not shown; the watch goes on.
  }
}

void TForm1::Smazat_Stav() noexcept {
  try {
    if (Log_OK.Soubor.empty() || Nazev_Zalohy.empty()) return;
    const std::string Soubor = Soubor_Stavu(Adresar_Souboru(Log_OK.Soubor), Nazev_Zalohy);
    if (Soubor_Existuje(Soubor)) platforma::Smazat_Soubor(Soubor);
  } catch (...) {
  }
}

void TForm1::Timer_AktivityTimer() {
  // Pending messages are processed inside a check, so a tick may arrive during one:
  // the busy mark turns it away.
  if (Timer_Aktivity->Tag > 0) return;
  Timer_Aktivity->Tag = 1;
  // Whatever way the check ends, what it found is written for whoever asks.
  struct TPo_Kontrole {
    TForm1& F;
    ~TPo_Kontrole() { F.Zapsat_Stav(); }
  } Po_Kontrole{*this};
  Okno->Prekreslit();
  Zpracovat_Zpravy();

  Zobraz_Stav(false, CZ("Kontroluji záložní aplikaci..."));
  std::string Dotaz;  // the statement last run, for the log
  // The close handler may run while messages are processed (also inside a statement
  // that connects again) and close the session: the program is ending and the result
  // read is gone, so the check ends without a word.
  auto Zavreno = [this] {
    if (SQL_Je_Otevreno(SQL)) return false;
    Timer_Aktivity->Tag = 0;
    return true;
  };
  auto Chyba_Cteni = [&] {
    // A check that did not come: the watch goes on if the next one comes soon enough.
    Kontrola_Selhala(Sledovani);
    const std::string Text =
        CZ("Chyba při čtení řídící databáze (záloha ") + Nazev_Zalohy + ")...";
    // One line per outage, at its first failed check (at the next one when the log could
    // not take it); its end is said by the first check that reads again (Databaze_Odpovida).
    if (Nedostupna_Od_ms < 0) Vypadek_Zapsan = false;
    if (!Vypadek_Zapsan)
      Vypadek_Zapsan = Log_Zapsat(Log_Chyby, Text + CZ(" SQL dotaz: ") + Bez_Ridicich_Znaku(Dotaz));
    ++Nezdarene_Kontroly;
    Posledni_Chyba_Cteni = Bez_Ridicich_Znaku(SQL_Text_Chyby(SQL));
    Zobraz_Stav(true, Text);
    Databaze_Neodpovida(Text);
    Timer_Aktivity->Tag = 0;
  };
  // Reads the newest record; false when the statement failed (said, the check ends).
  int64_t Precteno_ms = 0;
  bool Ma_Zaznam = false;
  TZaznam_Behu Zaznam;
  TPozorovani Pozorovani;
  auto Cist = [&] {
    // The connection is held only while the record is read: between checks a server
    // keeps nothing for this watchdog, and admits many more watchdogs than connections.
    struct TOdpojit {
      ~TOdpojit() { SQL_Odpojit(SQL); }
    } Odpojit;
    if (Precist_Beh(SQL, Zaloha.pc, Zaloha.data_name, Sledovani.Server_Jen_Pro_Cteni,
                    Sledovani.Server_Galera, Zaznam, Dotaz) != 0) {
      if (!Zavreno()) Chyba_Cteni();
      return false;
    }
    Precteno_ms = Monotonni_ms();
    const int64_t Stena = Stena_ms();
    Databaze_Odpovida();
    if (!Server_Vidi_Zapisy(Zaznam.Server)) {
      Timer_Aktivity->Tag = 0;
      return false;
    }
    Ma_Zaznam = Zaznam.Ma_Zaznam;
    Pozorovani = Pozorovani_Zaznamu(Ma_Zaznam, Zaznam);
    Kontrola_Uspela(Sledovani, Pozorovani, Precteno_ms, Stena, static_cast<int64_t>(Ini.Doba_Necinnosti) * 60);
    Stav_Hlidace.Posledni_Aktivita = Bez_Ridicich_Znaku(Zaznam.Bunky[4]);
    Stav_Hlidace.Necinnost_s = Ma_Zaznam ? Zaznam.Necinnost : -1;
    Stav_Hlidace.Procesy = Ma_Zaznam ? Bez_Ridicich_Znaku(Zaznam.Bunky[2]) + ", " + Bez_Ridicich_Znaku(Zaznam.Bunky[3])
                                     : std::string();
    return true;
  };
  if (!Cist()) return;
  // The run's age is counted on from the read to the moment its processes are examined.
  Zobraz_Stav(false, CZ("Kontroluji záložní aplikaci... OK..."));
  Pauza(1);
  Zpracovat_Zpravy();
  if (Zavreno()) return;

  Zobraz_Stav(false, CZ("Hledám záložní aplikaci..."));
  if (!Ma_Zaznam) {
    const std::string Text = CZ("Záloha ") + Nazev_Zalohy + CZ(" nenalezena...");
    Log_Zapsat_Opakovane(Log_OK, Text, Monotonni_ms(), Interval_Hlaseni_ms());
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
  // The run's processes that outlived their end and have gone since.
  std::erase_if(Drzene, [](const TDrzeny_Proces& D) { return platforma::Proces_Skoncil(D.Proces); });
  // Once a newer record has appeared the started backup is no longer watched as the run:
  // the record names it.
  if (!Sledovani.Spustena) Spustena = platforma::TProces();

  if (Pozorovani.Skoncil) {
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

  Zobraz_Stav(false, CZ("Poslední aktivita: ") + std::to_string(Zaznam.Necinnost) + " s");
  Pauza(1);
  Zpracovat_Zpravy();
  if (Zavreno()) return;  // nothing is ended or started for a program that is ending

  const int64_t Limit_s = static_cast<int64_t>(Ini.Doba_Necinnosti) * 60;
  const TRozhodnuti Rozhodnuti =
      Rozhodnout(Sledovani, Pozorovani, Precteno_ms, Limit_s, Vzdalena_Zaloha, Ini.Pocet_Pokusu);
  // The fields of an event about this hung run.
  auto Udalost_Behu = [&](TDruh_Udalosti Druh, const std::string& Text) {
    TUdalost U = Udalost(Druh, Text);
    U.Procesy = Bez_Ridicich_Znaku(Zaznam.Bunky[2]) + ", " + Bez_Ridicich_Znaku(Zaznam.Bunky[3]);
    U.Necinnost = std::to_string(Zaznam.Necinnost);
    U.Posledni_Aktivita = Bez_Ridicich_Znaku(Zaznam.Bunky[4]);
    return U;
  };
  switch (Rozhodnuti) {
    case TRozhodnuti::Obnovit:
      break;
    case TRozhodnuti::Vzdalena:
      // The processes of a remote job are not on this computer: only the watch ends.
      Ohlasit_Udalost(Udalost_Behu(
          Udalost_Vzdalena_Visi,
          CZ("Vzdálená záloha ") + Nazev_Zalohy + CZ(" (počítač ") + Bez_Ridicich_Znaku(Zaloha.data_host) +
              CZ(") je nečinná ") + std::to_string(Zaznam.Necinnost) + CZ(" s (poslední aktivita: ") +
              Bez_Ridicich_Znaku(Zaznam.Bunky[4]) + CZ("); jen ji sleduji...")));
      Zpracovat_Zpravy();
      Timer_Konec->Spustit();
      Timer_Aktivity->Zastavit();
      Timer_Aktivity->Tag = 0;
      return;
    case TRozhodnuti::Vzdat: {
      // Starting again has not cured this hang: said once, and the watch goes on until
      // the job shows it works again (Kontrola_Uspela), which begins a new count.
      Sledovani.Vzdano = true;
      const std::string Text = CZ("Záloha ") + Nazev_Zalohy + CZ(" byla spuštěna znovu ") +
                               std::to_string(Sledovani.Pokusy) +
                               CZ("krát a stále je nečinná; znovu ji již nespouštím...");
      Log_Zapsat(Log_Chyby, Text);
      Zobraz_Stav(true, Text);
      Ohlasit_Udalost(Udalost_Behu(Udalost_Pokusy_Vycerpany, Text));
      Timer_Aktivity->Tag = 0;
      return;
    }
    default:
      Timer_Aktivity->Tag = 0;
      return;
  }

  const std::string& Id_Zaznamu = Zaznam.Bunky[8];
  // Until a record of its own appears, the backup the watchdog started is the run; the
  // old record's ids belong to a run already dealt with.
  const bool Spustena_Je_Beh = Sledovani.Spustena;
  if (!Spustena_Je_Beh && !Zaznam.Platna_Id) {
    // Without a readable id the hung backup cannot be ended, and starting another beside
    // it would run the job twice: nothing is done for this record but saying why.
    const std::string Text = CZ("Záznam zálohy ") + Nazev_Zalohy +
                             CZ(" nemá platné ID procesu (TRIVASTO.EXE: \"") +
                             Bez_Ridicich_Znaku(Zaznam.Bunky[2]) + CZ("\", ROBOCOPY.EXE: \"") +
                             Bez_Ridicich_Znaku(Zaznam.Bunky[3]) + CZ("\")...");
    Chyba_Jednou(Text);
    Ohlasit_Jednou(Id_Zaznamu, Udalost_Behu(Udalost_Nelze_Ukoncit, Text));
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Aktivity->Tag = 0;
    return;
  }

  // Seconds have passed since the record was read: the backup may have written its
  // activity, ended, or a new run begun meanwhile. Read again right before anything is
  // ended; a record that changed, or is no longer idle for the limit, ends nothing and
  // starts nothing in this check.
  const TZaznam_Behu Prvni = Zaznam;
  if (!Cist()) return;
  if (!Ma_Zaznam || !Stejny_Zaznam(Prvni, Zaznam) || Zaznam.Necinnost < Limit_s) {
    const std::string Text =
        CZ("Záznam zálohy ") + Nazev_Zalohy + CZ(" se mezitím změnil, nic neukončuji...");
    Log_Zapsat(Log_OK, Text);
    Zobraz_Stav(false, Text);
    Timer_Aktivity->Tag = 0;
    return;
  }

  // Both processes are told before either is ended: once the backup application is gone,
  // its copy tool's parent no longer says whose it was. The backup application is the
  // run's when it is Trivasto.exe for this job that has run since before the run began or
  // its last activity, or the one the watchdog started and holds; the copy tool when that
  // very process started it, or, orphaned, when it has run since before the last
  // activity and copies this job's folders.
  const int64_t Od_Cteni_ms = Monotonni_ms() - Precteno_ms;
  TVek_Behu Vek = Zaznam.Vek;
  if (Vek.Od_Startu_ms >= 0) Vek.Od_Startu_ms += Od_Cteni_ms;
  if (Vek.Od_Aktivity_ms >= 0) Vek.Od_Aktivity_ms += Od_Cteni_ms;
  const TZaloha_Kopie Ulohy{APLIKACE_TRIVASTO, Zaloha.zdroj, Zaloha.cil};
  int32_t P1 = Zaznam.P1;
  TProces_Behu Zaloha_P;
  std::vector<std::pair<int32_t, TProces_Behu>> Kopie;  // the copy tools, by id
  if (Spustena_Je_Beh) {
    P1 = static_cast<int32_t>(Spustena.Pid);
    if (Spustena.Drzeni != -1 && !platforma::Proces_Skoncil(Spustena)) {
      Zaloha_P.Nalez = 0;
      Zaloha_P.Proces = std::move(Spustena);
      std::vector<platforma::TProces> Nalezene;
      Kopie_Spustene(Zaloha_P.Proces, "ROBOCOPY.EXE", APLIKACE_TRIVASTO, Nalezene);
      for (platforma::TProces& K : Nalezene) {
        TProces_Behu B;
        B.Nalez = 0;
        const auto Pid = static_cast<int32_t>(K.Pid);
        B.Proces = std::move(K);
        Kopie.emplace_back(Pid, std::move(B));
      }
    }
    Spustena = platforma::TProces();
    Spustena_Skoncila(Sledovani);
  } else {
    if (P1 > 0) {
      Zaloha_P.Nalez = Otevrit_Proces_Zaznamu(P1, Zaloha_P.Proces, APLIKACE_TRIVASTO);
      if (Zaloha_P.Nalez == 0 && !Je_Zaloha_Behu(Zaloha_P.Proces, APLIKACE_TRIVASTO, Nazev_Zalohy, Vek))
        Zaloha_P.Nalez = 3;
    }
    if (Zaznam.P2 > 0) {
      TProces_Behu Kopie_P;
      Kopie_P.Nalez = Otevrit_Proces_Zaznamu(Zaznam.P2, Kopie_P.Proces, "ROBOCOPY.EXE");
      if (Kopie_P.Nalez == 0 &&
          !Je_Kopie_Behu(Kopie_P.Proces, "ROBOCOPY.EXE",
                         Zaloha_P.Nalez == 0 ? &Zaloha_P.Proces : nullptr, Vek, Ulohy))
        Kopie_P.Nalez = 3;
      Kopie.emplace_back(Zaznam.P2, std::move(Kopie_P));
    }
    // A copy tool that the run's backup started is the run's, named or not: the backup may
    // hang after starting it and before writing its id, or name one that has ended.
    if (Zaloha_P.Nalez == 0) {
      std::vector<platforma::TProces> Nalezene;
      Kopie_Spustene(Zaloha_P.Proces, "ROBOCOPY.EXE", APLIKACE_TRIVASTO, Nalezene);
      for (platforma::TProces& K : Nalezene) {
        const auto Pid = static_cast<int32_t>(K.Pid);
        if (Pid == Zaznam.P2) continue;  // named, and judged above
        TProces_Behu B;
        B.Nalez = 0;
        B.Proces = std::move(K);
        Kopie.emplace_back(Pid, std::move(B));
      }
    }
  }
  if (Kopie.empty()) Kopie.emplace_back(0, TProces_Behu());
  // The try's lines are written once it is over (Dopsat_Ukonceni), by what it did.
  std::string Klic_Ukonceni = Id_Zaznamu + "|" + std::to_string(P1);
  for (const auto& K : Kopie) Klic_Ukonceni += "|" + std::to_string(K.first);
  Blok_Ukonceni.clear();
  Zapsat_Ukonceni(Log_OK, CZ("Aplikace TRIVASTO.EXE / ") + Nazev_Zalohy + CZ(": poslední aktivita: ") +
                              Bez_Ridicich_Znaku(Zaznam.Bunky[4]));

  // One process: its id in the log, its status line, and with an id above 0 its end with
  // the result in both. The backup's status is red from the start, the copy tool's not.
  bool Bezi_Dal = false;      // a process of the run is still there
  bool Nejaky_Ukoncen = false;  // a process of the run was there and has been ended
  auto Ukoncit = [&](int32_t Pid, TProces_Behu& Proces, const std::string& Program,
                     const std::string& V_Logu, bool Cerveny) {
    const std::string Radek = CZ("    -> ukončení aplikace ") + V_Logu + ": ";
    Zapsat_Ukonceni(Log_OK, Radek + "PID = " + std::to_string(Pid));
    const std::string Stav = CZ("Ukončuji ") + Program + CZ(", proces: ") + std::to_string(Pid) + "...";
    Zobraz_Stav(Cerveny, Stav);
    if (Pid > 0) {
      const bool Behu = Proces.Nalez == 0;
      std::string Zustava;
      const bool Ukoncen = TerminateProcessByID(Pid, Proces, Zustava);
      if (Ukoncen && Behu) Nejaky_Ukoncen = true;
      if (!Zustava.empty()) {
        Bezi_Dal = true;
        const std::string Text = CZ("Proces ") + Program + " (PID " + std::to_string(Pid) +
                                 CZ(") zálohy ") + Nazev_Zalohy + CZ(" nelze ukončit: ") + Zustava +
                                 CZ("; zálohu znovu nespouštím...");
        Zapsat_Ukonceni(Log_Chyby, Text);
        Zobraz_Stav(true, Text);
        Ohlasit_Jednou(Id_Zaznamu, Udalost_Behu(Udalost_Nelze_Ukoncit, Text));
        // Asked to end and still there: held, so it is not forgotten once its parent is
        // gone or the record names others.
        if (Proces.Nalez == 0 && !platforma::Proces_Skoncil(Proces.Proces)) {
          std::erase_if(Drzene, [&](const TDrzeny_Proces& D) { return D.Proces.Pid == Pid; });
          Drzene.push_back({Program, std::move(Proces.Proces)});
        }
      }
      Zapsat_Ukonceni(Log_OK, Radek + (Ukoncen ? "OK" : "ERROR"));
      Zobraz_Stav(true, Stav + (Ukoncen ? " OK" : " ERROR"));
    }
    Pauza(1);
    Zpracovat_Zpravy();
  };
  Ukoncit(P1, Zaloha_P, APLIKACE_TRIVASTO, "Trivasto.exe", true);
  for (auto& [Pid, Proces] : Kopie) Ukoncit(Pid, Proces, "ROBOCOPY.EXE", "RoboCopy.exe", false);
  Dopsat_Ukonceni(Klic_Ukonceni, Bezi_Dal);
  if (Bezi_Dal) {
    // Never a second backup beside one that lives: the next check tries again.
    Timer_Aktivity->Tag = 0;
    return;
  }
  // Processes of an earlier hang that outlived their end: asked again, and while one
  // lives nothing is started.
  for (TDrzeny_Proces& D : Drzene) {
    if (platforma::Proces_Skoncil(D.Proces)) continue;
    Ukoncit_Proces_Behu(D.Proces);
    Bezi_Dal = true;
    const std::string Text = CZ("Proces ") + D.Program + " (PID " + std::to_string(D.Proces.Pid) +
                             CZ(") zálohy ") + Nazev_Zalohy + CZ(" stále běží; zálohu znovu nespouštím...");
    Chyba_Jednou(Text);
    TUdalost U = Udalost_Behu(Udalost_Stale_Bezi, Text);
    U.Procesy = std::to_string(D.Proces.Pid);
    Ohlasit_Jednou(std::to_string(D.Proces.Pid), U);
  }
  if (Bezi_Dal) {
    Timer_Aktivity->Tag = 0;
    return;
  }
  // Never two backups of the job: one that runs, whatever record names it, keeps another
  // from starting.
  platforma::TProces Bezici;
  const int Hledani = Bezici_Zaloha(APLIKACE_TRIVASTO, Nazev_Zalohy, Bezici);
  if (Hledani != 0) {
    const std::string Pid = std::to_string(Bezici.Pid);
    const std::string Text =
        Hledani == 1 ? CZ("Záloha ") + Nazev_Zalohy + CZ(" již běží (TRIVASTO.EXE, PID ") + Pid +
                           CZ("); zálohu znovu nespouštím...")
        : Hledani == 2
            ? CZ("Proces TRIVASTO.EXE (PID ") + Pid + CZ(") může být zálohou ") + Nazev_Zalohy +
                  CZ(" (jeho parametr nelze přečíst); zálohu znovu nespouštím...")
            : CZ("Seznam procesů nelze přečíst; zálohu ") + Nazev_Zalohy + CZ(" znovu nespouštím...");
    Chyba_Jednou(Text);
    Ohlasit_Jednou(Id_Zaznamu, Udalost_Behu(Udalost_Druha_Zaloha, Text));
    // That backup gets the limit before anything of the job is ended or started.
    Start_Neproveden(Sledovani, false, Monotonni_ms());
    Pauza(1);
    Zpracovat_Zpravy();
    Timer_Aktivity->Tag = 0;
    return;
  }

  Log_Zapsat(Log_OK, CZ("Spouštím aplikaci Trivasto.exe / ") + Nazev_Zalohy);
  Zobraz_Stav(false, CZ("Spouštím aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy + "...");
  // A failed start says why and counts as one of the hang's starts; the next comes a
  // limit later. It runs in the program's folder, whatever folder the watchdog was
  // started in (System32 under the Task Scheduler), as when it is started from its icon.
  const std::string Program = V_Adresari(Adresar_Programu(), "Trivasto.exe");
  int64_t Id_Procesu = 0;
  std::string Duvod;
  if (Spustit_Program(Program, Uvozovat_Parametr(Nazev_Zalohy), true, Id_Procesu, &Duvod,
                      Adresar_Programu())) {
    // Held from its start: until a record of its own appears it is the run. One that
    // has ended already is simply not held.
    Spustena = platforma::TProces();
    if (platforma::Otevrit_Proces(Id_Procesu, Spustena) != 0) Spustena = platforma::TProces();
    Spustena.Pid = Id_Procesu;
    Zaloha_Spustena(Sledovani, Id_Zaznamu, Monotonni_ms());
    const std::string Pid = std::to_string(Id_Procesu);
    if (Sledovani.Pokusy == 1) {
      Ohlasit_Udalost(Udalost_Behu(
          Udalost_Zaloha_Obnovena,
          CZ("Záloha ") + Nazev_Zalohy + CZ(" byla nečinná ") + std::to_string(Zaznam.Necinnost) +
              CZ(" s (poslední aktivita: ") + Bez_Ridicich_Znaku(Zaznam.Bunky[4]) +
              (Nejaky_Ukoncen ? CZ("); její procesy jsem ukončil a spustil ji znovu (TRIVASTO.EXE, PID ")
                              : CZ("); její procesy již neběžely, spustil jsem ji znovu (TRIVASTO.EXE, PID ")) +
              Pid + ")..."));
    } else {
      Log_Zapsat(Log_OK, CZ("Záloha ") + Nazev_Zalohy + CZ(" spuštěna znovu, ") +
                             std::to_string(Sledovani.Pokusy) + CZ(". pokus z ") +
                             std::to_string(Ini.Pocet_Pokusu) + " (TRIVASTO.EXE, PID " + Pid + ")...");
    }
  } else {
    Start_Neproveden(Sledovani, true, Monotonni_ms());
    const std::string Text = CZ("Aplikaci TRIVASTO.EXE / ") + Nazev_Zalohy +
                             CZ(" se nepodařilo spustit... (") +
                             Bez_Ridicich_Znaku(Program + ": " + Duvod) + ")";
    Log_Zapsat(Log_Chyby, Text);
    Zobraz_Stav(true, Text);
    Ohlasit_Jednou(Id_Zaznamu, Udalost_Behu(Udalost_Nespustena, Text));
  }
  Pauza(10);
  Zpracovat_Zpravy();
  Timer_Aktivity->Tag = 0;
}
