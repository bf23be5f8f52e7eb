#include "config/Start_Aplikace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "log/Udalosti.h"
#include "sql/SQLUnit.h"
#include "sql/mysql.h"
#include "ui/Aplikace.h"
#include "ui/MessagesCZ.h"
#include "update/Instalace_Software_Class.h"
#include "util/Podadresar.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

constexpr int32_t Limit_Logu = 1000000;  // bytes per log file before it is renamed

// The window stays on the monitor where it was saved, within that monitor's work area
// (task bars left free): not left of or above it, not beyond its right or bottom edge
// (a window larger than the area ends up beyond its left or top edge). A position saved
// off every monitor (one taken away since) comes onto the nearest one.
void Umistit_Okno(TOkno* Okno) {
  const TObdelnik Rozmer = Okno->Ramec();
  const TObdelnik Plocha = Pracovni_Plocha_Okna({Ini.X, Ini.Y, Rozmer.Sirka, Rozmer.Vyska});
  if (Ini.X < Plocha.X) Ini.X = Plocha.X;
  if (Ini.X + Rozmer.Sirka > Plocha.X + Plocha.Sirka) Ini.X = Plocha.X + Plocha.Sirka - Rozmer.Sirka;
  if (Ini.Y < Plocha.Y) Ini.Y = Plocha.Y;
  if (Ini.Y + Rozmer.Vyska > Plocha.Y + Plocha.Vyska) Ini.Y = Plocha.Y + Plocha.Vyska - Rozmer.Vyska;
  Okno->Presunout(Ini.X, Ini.Y);
}

void Nastavit_Titulek(TOkno* Okno, const std::string& Nazev_Zalohy) {
  std::string Titulek;
  if (Aplikace == APLIKACE_TRIVASTO)
    Titulek = CZ("Trivasto: ") + Nazev_Zalohy;
  else if (Aplikace == APLIKACE_HLIDAC || Program_Je_Hlidac)
    Titulek = CZ("Trivasto: hlídač [") + Nazev_Zalohy + "]";
  else if (Aplikace == APLIKACE_VELIKOST)
    Titulek = CZ("Trivasto: velikost [") + Nazev_Zalohy + "]";
  else if (Aplikace == APLIKACE_BOD_OBNOVY)
    Titulek = CZ("Trivasto: bod obnovy [") + Nazev_Zalohy + "]";
  else
    return;  // other programs keep their caption
  Okno->Nastavit_Titulek(Titulek);
}

// The error box of the start-up: closes itself after 5 seconds; the process then ends
// without the shut-down sequence.
[[noreturn]] void Zprava_A_Konec(const std::string& Text, int32_t Kod = 0) {
  MessageDlgCZ(Text, Zprava_Chyba, Tlacitko_OK, Vysledek_OK, 5, 0);
  Ukoncit_Aplikaci(Kod);
}

// A failure of the opening that waiting may cure: the server cannot be reached yet (not
// started, restarting, the network or the name service not up), it went away while
// connecting, or it is full (too many connections, for the server or for the user).
bool Prechodna_Chyba(int32_t Vysledek, unsigned int Cislo) {
  if (Vysledek == 11 || Vysledek == 100 || Vysledek == 101) return false;  // the settings
  if (SQL_Odmitnuto_Serverem(Cislo)) return true;
  switch (Cislo) {
    case 2002:  // CR_CONNECTION_ERROR
    case 2003:  // CR_CONN_HOST_ERROR
    case 2005:  // CR_UNKNOWN_HOST
    case 2006:  // CR_SERVER_GONE_ERROR
    case 2013:  // CR_SERVER_LOST
    case 2055:  // CR_SERVER_LOST_EXTENDED
    case 1053:  // ER_SERVER_SHUTDOWN
      return true;
    default:
      return false;
  }
}

// The single-instance mark of each program of the family and what a second copy does.
void Test_Instance(TOkno* Okno, const std::string& Nazev_Zalohy) {
  std::string Instance;
  std::string Zprava = CZ("Aplikace ") + Aplikace + CZ(" již na tomto počítači (") + Pocitac +
                       CZ(") běží...");
  if (Aplikace == APLIKACE_TRIVASTO) {
    Instance = "aoodsus_" + Aplikace + "_" + Nazev_Zalohy + "_ddoo5dr";
    Zprava = CZ("Trivasto ") + Nazev_Zalohy + CZ(" právě běží...");
  } else if (Aplikace == APLIKACE_HLIDAC || Program_Je_Hlidac) {
    // One watchdog per job and computer, whatever its program file is called.
    Instance = std::string("aaauyr45fkoo_") + APLIKACE_HLIDAC + "_" + Nazev_Zalohy + "_ssj85fso";
    Zprava.clear();  // a second watchdog of the job ends quietly
  } else if (Aplikace == APLIKACE_VELIKOST) {
    Instance = "apodpszzemn_ew5_" + Aplikace + "_" + Nazev_Zalohy + "ss45,6";
  } else if (Aplikace == APLIKACE_BOD_OBNOVY) {
    Instance = "aujdtsghasn_ex5_" + Aplikace + "_" + Nazev_Zalohy + "_sdfe54f,rt6";
  } else if (Aplikace == APLIKACE_REZIDENT) {
    Instance = "apodpsopjc_er5_" + Aplikace;
  } else if (Aplikace == APLIKACE_KONTROLOR) {
    Instance = "apodpsopjc_er8_" + Aplikace;
  } else {
    return;  // other programs may run in any number
  }
  const std::string Titulek = Okno->Titulek();
  if (!Aplikace_Uz_Bezi(Instance, "TForm1", Titulek)) return;
  if (Zprava.empty()) Ukoncit_Aplikaci(0);
  Log_Zapsat(Log_Chyby, Zprava);
  Zprava_A_Konec(Zprava);
}

}  // namespace

void Nacti_Nastaveni_SQL() {
  const TIniSoubor Soubor(Cesta_Ini());
  const std::string Sekce = Pocitac + CZ(" - Databáze");
  const std::string Knihovna = Soubor.Cist_Text(Sekce, CZ("Knihovna MySQL"), "");
  if (!Knihovna.empty() && Knihovna != MySQL_Jmeno_Knihovny) {
    MySQL_Jmeno_Knihovny = Knihovna;
    MySQL_Nacist(Knihovna);
  }
  auto Limit = [&](const char* Klic, unsigned int& Hodnota) {
    const int32_t Sekundy = Soubor.Cist_Cislo(Sekce, Utf8_Na_Cp1250(Klic), 0);
    if (Sekundy > 0) Hodnota = static_cast<unsigned int>(Sekundy);
  };
  Limit("Limit připojení", SQL_Limit_Pripojeni);
  Limit("Limit čtení", SQL_Limit_Cteni);
  Limit("Limit zápisu", SQL_Limit_Zapisu);
  // Any value but 0 asks for TLS: a mistyped value must not fall back to plain text.
  const std::string TLS = Soubor.Cist_Text(Sekce, "TLS", "0");
  SQL_TLS = !TLS.empty() && TLS != "0";
  SQL_TLS_CA = Soubor.Cist_Text(Sekce, "TLS CA soubor", "");
  SQL_Verejny_Klic = Soubor.Cist_Text(Sekce, CZ("Veřejný klíč serveru"), "");
}

void Start_Aplikace(TOkno* Hlavni_Okno, const std::string& Nazev_Zalohy) {
  Nacti_Ini(Nazev_Zalohy);
  Umistit_Okno(Hlavni_Okno);
  Nastavit_Titulek(Hlavni_Okno, Nazev_Zalohy);

  // A folder that cannot be made shows later as log lines that cannot be written.
  std::string Adresar = V_Adresari(Adresar_Programu(), "Log");
  Vytvorit_Podadresar(Adresar);
  Adresar = V_Adresari(Adresar, Pocitac);
  Vytvorit_Podadresar(Adresar);
  Adresar = V_Adresari(Adresar, Aplikace);
  Vytvorit_Podadresar(Adresar);

  const std::string Zaklad = Je_Aplikace_Pro_Zalohu(Aplikace) ? Nazev_Zalohy : Aplikace;
  Log_Nastavit(Log_Chyby, V_Adresari(Adresar, Zaklad + "_ERRORS.log"), Limit_Logu);
  Log_Nastavit(Log_OK, V_Adresari(Adresar, Zaklad + "_OK.log"), Limit_Logu);
  for (TLog* Log : {&Log_Chyby, &Log_OK}) {
    Log->Max_Starych = Ini.Pocet_Starych_Logu;
    Log->Max_Stari_Dni = Ini.Stari_Logu_Dni;
  }

  Test_Instance(Hlavni_Okno, Nazev_Zalohy);

  // With no required file listed nothing is missing, and no update server is asked.
  T_Instalace_Software_Tesk_Ombrel::Instalovat({}, "trivasto");

  Nacti_Nastaveni_SQL();
  const bool Hlidac = Aplikace == APLIKACE_HLIDAC || Program_Je_Hlidac;
  std::string Chyba;
  auto Otevrit = [&] {
    return SQL_Otevrit(SQL, Ini.Databaze.Host, Ini.Databaze.User, Ini.Databaze.Heslo,
                       Ini.Databaze.Database, 3306, Chyba);
  };
  // Without a connection attempt (no database name, no client library) the library has
  // no error text of its own; the opening's text stands in.
  auto Text_Chyby = [&](int32_t Vysledek) {
    return (Vysledek == 11 || Vysledek == 100) ? Chyba : SQL_Text_Chyby(SQL);
  };
  const std::string Zprava =
      CZ("Řídící databázi \"") + Ini.Databaze.Database + CZ("\" se nepodařilo otevřít...");
  int32_t Vysledek = Otevrit();
  if (Vysledek != 0 && Hlidac && Prechodna_Chyba(Vysledek, SQL_Cislo_Chyby(SQL))) {
    // A server restarting, a network not up yet, too many connections while many backups
    // start: the watchdog waits for the database as its checks do, a try about every ten
    // seconds (spread, so that watchdogs started together do not knock together), for
    // the inactivity limit, a minute at least. A refusal that waiting does not cure (a
    // wrong password, TLS the server does not speak, no database name) is not waited for.
    const int64_t Limit_ms = std::max<int64_t>(Ini.Doba_Necinnosti, 1) * 60000;
    Log_Zapsat(Log_Chyby, Bez_Ridicich_Znaku(Zprava + " (" + Text_Chyby(Vysledek) + CZ("); zkouším to znovu do ") +
                                             std::to_string(Limit_ms / 1000) + " s..."));
    const auto Od = std::chrono::steady_clock::now();
    std::mt19937 Nahoda(std::random_device{}());
    std::uniform_int_distribution<int> Rozptyl(5000, 15000);
    auto Uplynulo_ms = [&] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Od)
          .count();
    };
    while (Vysledek != 0 && Uplynulo_ms() < Limit_ms) {
      const auto Dalsi = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(std::min<int64_t>(Rozptyl(Nahoda), Limit_ms - Uplynulo_ms()));
      while (std::chrono::steady_clock::now() < Dalsi) {
        Zpracovat_Zpravy();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      SQL_Zavrit(SQL);
      Vysledek = Otevrit();
    }
    if (Vysledek == 0)
      Log_Zapsat(Log_OK, CZ("Řídící databáze \"") + Ini.Databaze.Database + CZ("\" otevřena po ") +
                             std::to_string(Uplynulo_ms() / 1000) + " s...");
  }
  if (Vysledek == 0) return;
  Log_Zapsat(Log_Chyby, Bez_Ridicich_Znaku(Zprava + " (" + Text_Chyby(Vysledek) + ")"));
  if (Hlidac) {
    TUdalost U;
    U.Druh = Udalost_Start_Selhal;
    U.Text = Bez_Ridicich_Znaku(Zprava + " (" + Text_Chyby(Vysledek) + ")");
    U.Zaloha = Nazev_Zalohy;
    U.Pocitac = Pocitac;
    Ohlasit_Udalost(U);
  }
  // The watchdog's watch could not start: a code the Task Scheduler shows.
  Zprava_A_Konec(Zprava, Hlidac ? Kod_Bez_Databaze : 0);
}

void Konec_Aplikace(TOkno* Hlavni_Okno) {
  // Where the window stands when shown normally, also while it is minimised.
  const TBod Pozice = Hlavni_Okno->Pozice();
  Ini.X = Pozice.X;
  Ini.Y = Pozice.Y;
  Uloz_Okno(Je_Aplikace_Pro_Zalohu(Aplikace) ? Velka_Pismena(Zaloha.data_name) : std::string());
  SQL_Zavrit(SQL);
}

void Ukoncit_Aplikaci(int32_t Kod) {
  std::fflush(nullptr);
  std::_Exit(Kod);
}
