#include "config/Start_Aplikace.h"

#include <cstdio>
#include <cstdlib>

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
  else if (Aplikace == APLIKACE_HLIDAC)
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
[[noreturn]] void Zprava_A_Konec(const std::string& Text) {
  MessageDlgCZ(Text, Zprava_Chyba, Tlacitko_OK, Vysledek_OK, 5, 0);
  Ukoncit_Aplikaci(0);
}

// The single-instance mark of each program of the family and what a second copy does.
void Test_Instance(TOkno* Okno, const std::string& Nazev_Zalohy) {
  std::string Instance;
  std::string Zprava = CZ("Aplikace ") + Aplikace + CZ(" již na tomto počítači (") + Pocitac +
                       CZ(") běží...");
  if (Aplikace == APLIKACE_TRIVASTO) {
    Instance = "aoodsus_" + Aplikace + "_" + Nazev_Zalohy + "_ddoo5dr";
    Zprava = CZ("Trivasto ") + Nazev_Zalohy + CZ(" právě běží...");
  } else if (Aplikace == APLIKACE_HLIDAC) {
    Instance = "aaauyr45fkoo_" + Aplikace + "_" + Nazev_Zalohy + "_ssj85fso";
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

  Test_Instance(Hlavni_Okno, Nazev_Zalohy);

  // With no required file listed nothing is missing, and no update server is asked.
  T_Instalace_Software_Tesk_Ombrel::Instalovat({}, "trivasto");

  Nacti_Nastaveni_SQL();
  std::string Chyba;
  const int32_t Vysledek = SQL_Otevrit(SQL, Ini.Databaze.Host, Ini.Databaze.User,
                                       Ini.Databaze.Heslo, Ini.Databaze.Database, 3306, Chyba);
  if (Vysledek == 0) return;
  // Without a connection attempt (no database name, no client library) the library has
  // no error text of its own; the opening's text stands in.
  const std::string Text_Chyby =
      (Vysledek == 11 || Vysledek == 100) ? Chyba : SQL_Text_Chyby(SQL);
  const std::string Zprava =
      CZ("Řídící databázi \"") + Ini.Databaze.Database + CZ("\" se nepodařilo otevřít...");
  Log_Zapsat(Log_Chyby, Bez_Ridicich_Znaku(Zprava + " (" + Text_Chyby + ")"));
  if (Aplikace == APLIKACE_HLIDAC || Program_Je_Hlidac) {
    TUdalost U;
    U.Druh = Udalost_Start_Selhal;
    U.Text = Bez_Ridicich_Znaku(Zprava + " (" + Text_Chyby + ")");
    U.Zaloha = Nazev_Zalohy;
    U.Pocitac = Pocitac;
    Ohlasit_Udalost(U);
  }
  Zprava_A_Konec(Zprava);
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
