#include "config/IniSoubor.h"

#include "log/Udalosti.h"

#include "platform/Platforma.h"
#include "platform/Soubor_Obsah.h"
#include "util/Rutiny.h"
#include "util/Text.h"

TIni Ini;
TZaloha Zaloha;
std::string Pocitac;
std::string Aplikace;
bool Program_Je_Hlidac = false;

namespace {

std::string Sekce_Databaze() { return Pocitac + CZ(" - Databáze"); }
std::string Sekce_Programu() { return Pocitac + " - " + Aplikace; }

std::string Sekce_Okna(const std::string& Nazev_Zalohy) {
  if (Je_Aplikace_Pro_Zalohu(Aplikace))
    return Sekce_Programu() + " - " + Velka_Pismena(Nazev_Zalohy) + " - Okno";
  return Sekce_Programu() + " - Okno";
}

// Reads an integer with its default and writes the default back when that is what
// came out, so the key exists for the administrator afterwards and a value that is no
// integer is replaced. With Nezaporne a negative value counts as no integer.
int32_t Cislo_S_Vychozim(TIniSoubor& Soubor, const std::string& Sekce, const std::string& Klic,
                         int32_t Vychozi, bool Nezaporne = false) {
  const int32_t v = Nezaporne ? Cist_Nezaporne(Soubor, Sekce, Klic, Vychozi)
                              : Soubor.Cist_Cislo(Sekce, Klic, Vychozi);
  if (v == Vychozi) Soubor.Zapsat_Cislo(Sekce, Klic, Vychozi);
  return v;
}

uint32_t Slovo(const std::string& Data, size_t i) {
  const auto b = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<uint8_t>(Data[4 * i + k]));
  };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

}  // namespace

int32_t Cist_Nezaporne(const TIniSoubor& Soubor, const std::string& Sekce, const std::string& Klic,
                       int32_t Vychozi) {
  const int32_t v = Soubor.Cist_Cislo(Sekce, Klic, Vychozi);
  return v < 0 ? Vychozi : v;
}

bool Je_Aplikace_Pro_Zalohu(const std::string& Nazev) {
  return Nazev == APLIKACE_TRIVASTO || Nazev == APLIKACE_HLIDAC || Nazev == APLIKACE_VELIKOST ||
         Nazev == APLIKACE_BOD_OBNOVY;
}

std::string Cesta_Ini() { return Adresar_Programu() + platforma::Oddelovac_Cesty + "Trivasto.ini"; }
std::string Cesta_Hesla() { return Adresar_Programu() + platforma::Oddelovac_Cesty + "Trivasto.dat"; }

void Nacti_Ini(const std::string& Nazev_Zalohy) {
  Ini = TIni{};
  Prikaz_Pri_Udalosti.clear();
  Pocitac = Velka_Pismena(Jmeno_Pocitace());
  Aplikace = Velka_Pismena(Jmeno_Souboru(Cesta_Programu()));
  const bool Je_Hlidac = Aplikace == APLIKACE_HLIDAC || Program_Je_Hlidac;
  Ini.Doba_Necinnosti = Je_Hlidac ? 1 : 0;  // kept should the file fail before the key
  try {
    Ini.Ini_Soubor = std::make_unique<TIniSoubor>(Cesta_Ini());
    TIniSoubor& f = *Ini.Ini_Soubor;
    const std::string db = Sekce_Databaze();
    Ini.Databaze.Host = f.Cist_Text(db, "Host", "");
    Ini.Databaze.User = f.Cist_Text(db, "User", "");
    Ini.Databaze.Heslo = Nacti_Heslo();
    Ini.Databaze.Database = f.Cist_Text(db, "Database", "");
    Ini.Update_Adresa = f.Cist_Text("Update", "Adresa", "");
    // The default is put into the file only; this run keeps the empty address.
    if (Ini.Update_Adresa.empty()) f.Zapsat_Text("Update", "Adresa", "\\\\Server");
    Ini.Min_Pocet_Zaloh = Cislo_S_Vychozim(f, db, CZ("Min. počet záloh"), 10);
    Ini.Min_Pocet_Dnu_Zaloh = Cislo_S_Vychozim(f, db, CZ("Min. počet dnů záloh"), 30);
    const std::string okno = Sekce_Okna(Nazev_Zalohy);
    Ini.X = f.Cist_Cislo(okno, "X", 0);
    Ini.Y = f.Cist_Cislo(okno, "Y", 0);
    if (Je_Hlidac) {
      // A negative limit would make every fresh run hung. The watchdog under another file
      // name keeps the watchdog's limit: with none it would end every running backup.
      Ini.Doba_Necinnosti = Cislo_S_Vychozim(f, Pocitac + " - " + APLIKACE_HLIDAC,
                                             CZ("Doba nečinnosti"), 1, true);
      // Optional and never written back: a missing key or one that is no number or is
      // negative means 3.
      Ini.Pocet_Pokusu = Cist_Nezaporne(f, Pocitac + " - " + APLIKACE_HLIDAC, CZ("Počet pokusů"), 3);
      // The watchdog's old logs: the newest ten numbered files of each log, none older
      // than 90 days. Optional and never written back; a value that is no number or is
      // negative means the default, 0 keeps them all.
      Ini.Pocet_Starych_Logu = Cist_Nezaporne(f, Pocitac + " - " + APLIKACE_HLIDAC, CZ("Počet starých logů"), 10);
      Ini.Stari_Logu_Dni = Cist_Nezaporne(f, Pocitac + " - " + APLIKACE_HLIDAC, CZ("Stáří starých logů"), 90);
      // Optional and never written back: a key that is not there means no command.
      Prikaz_Pri_Udalosti =
          f.Cist_Text(Pocitac + " - " + APLIKACE_HLIDAC, CZ("Příkaz při události"), "");
    }
  } catch (...) {
    // What was read so far stays; the rest keeps its zero value.
  }
  Ini.Ini_Soubor.reset();
  Nacti_Refresh();
}

void Nacti_Refresh() {
  try {
    Ini.Ini_Soubor = std::make_unique<TIniSoubor>(Cesta_Ini());
    if (Aplikace == APLIKACE_REZIDENT) {
      Ini.Refresh = Cislo_S_Vychozim(*Ini.Ini_Soubor, Sekce_Programu(), "Refresh", 5);
      if (Ini.Refresh == 0) Ini.Refresh = 5;
    }
  } catch (...) {
  }
  Ini.Ini_Soubor.reset();
}

std::string Nacti_Heslo() {
  try {
    const std::string cesta = Cesta_Hesla();
    std::string data;
    int64_t velikost = 0;
    if (Precist_Zacatek_Souboru(cesta, 8, data, velikost) != 0 || data.size() < 8) return {};
    const uint32_t k = Slovo(data, 0);
    const auto n = static_cast<int32_t>(Slovo(data, 1) - k);
    if (n <= 0) return {};
    // The header is checked against the real size before anything is allocated, so
    // a damaged header cannot ask for gigabytes; a short file is no password at all.
    const int64_t potreba = 8 + 4 * static_cast<int64_t>(n);
    if (potreba > velikost) return {};
    if (Precist_Zacatek_Souboru(cesta, static_cast<size_t>(potreba), data, velikost) != 0 ||
        static_cast<int64_t>(data.size()) < potreba)
      return {};
    std::string heslo;
    heslo.reserve(static_cast<size_t>(n));
    for (uint32_t i = 1; i <= static_cast<uint32_t>(n); ++i)
      heslo += static_cast<char>((Slovo(data, i + 1) - i * k) & 0xFF);
    return heslo;
  } catch (...) {
    return {};
  }
}

void Uloz_Okno(const std::string& Nazev_Zalohy) {
  try {
    Ini.Ini_Soubor = std::make_unique<TIniSoubor>(Cesta_Ini());
    const std::string okno = Sekce_Okna(Nazev_Zalohy);
    Ini.Ini_Soubor->Zapsat_Cislo(okno, "X", Ini.X);
    Ini.Ini_Soubor->Zapsat_Cislo(okno, "Y", Ini.Y);
  } catch (...) {
  }
  Ini.Ini_Soubor.reset();
}
