#include "log/Logovani.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Soubory_Aktualizace.h"
#include "util/Datum.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

TLog Log_Chyby;
TLog Log_OK;

namespace {

// Past this many numbered files the log stops renaming and keeps growing.
constexpr int kMax_Cislo = 99999999;

std::string Cislo_Tri_Cislice(int n) {
  std::string t = std::to_string(n);
  if (t.size() < 3) t.insert(0, 3 - t.size(), '0');
  return t;
}

// The numbered name of a log: its directory, its file name cut where the text of its
// extension first occurs, "." and n with at least three digits. X_ERRORS.log becomes
// X_ERRORS.000, and a job named a.log has its a.log_OK.log archived as a.000.
std::string Cislovane_Jmeno(const std::string& Soubor, int n) {
  const size_t lomitko = Soubor.find_last_of(platforma::Oddelovace_Cesty);
  const size_t zacatek = lomitko == std::string::npos ? 0 : lomitko + 1;
  std::string jmeno = Soubor.substr(zacatek);
  const size_t tecka = jmeno.rfind('.');
  if (tecka != std::string::npos) jmeno.resize(jmeno.find(jmeno.substr(tecka)));
  return Soubor.substr(0, zacatek) + jmeno + "." + Cislo_Tri_Cislice(n);
}

// The numbered old files of the log, by their number (lowest first): number and path.
std::vector<std::pair<int64_t, std::string>> Stare_Soubory(const TLog& Log) {
  std::vector<std::pair<int64_t, std::string>> Stare;
  const std::string Vzor = Cislovane_Jmeno(Log.Soubor, 0);  // ".../X_ERRORS.000"
  const std::string Adresar = Adresar_Souboru(Vzor);
  const std::string Predpona = Jmeno_Souboru(Vzor.substr(0, Vzor.size() - 3));  // "X_ERRORS."
  std::vector<platforma::TPolozka_Adresare> Polozky;
  if (!platforma::Cist_Adresar(Adresar, Polozky)) return Stare;
  for (const platforma::TPolozka_Adresare& P : Polozky) {
    if (P.Adresar || P.Nazev.size() < Predpona.size() + 3 || P.Nazev.compare(0, Predpona.size(), Predpona) != 0)
      continue;
    const std::string Cislo = P.Nazev.substr(Predpona.size());
    if (Cislo.size() > 8 || Cislo.find_first_not_of("0123456789") != std::string::npos) continue;
    Stare.emplace_back(std::stoll(Cislo), V_Adresari(Adresar, P.Nazev));
  }
  std::sort(Stare.begin(), Stare.end());
  return Stare;
}

bool Procistuje(const TLog& Log) { return Log.Max_Starych > 0 || Log.Max_Stari_Dni > 0; }

// Renames the log to the first free number. Old numbered files stay. A rename that
// fails for any reason but a taken name is given up: the log then goes on growing. A log
// whose old files are removed takes the number after the highest instead, so the
// highest numbers stay the newest.
void Prejmenovat_Velky(const TLog& Log) {
  int n = 0;
  if (Procistuje(Log)) {
    const auto Stare = Stare_Soubory(Log);
    if (!Stare.empty()) n = static_cast<int>(Stare.back().first) + 1;
  }
  for (; n <= kMax_Cislo; ++n) {
    const std::string Nove = Cislovane_Jmeno(Log.Soubor, n);
    if (Nove == Log.Soubor) continue;
    if (Log_Prejmenovat_Bez_Prepsani(Log.Soubor, Nove) != 1) return;
  }
}

// Old numbered files of the log: those older than Max_Stari_Dni days go, and of the rest
// only the Max_Starych newest (the highest numbers) stay. Settings of 0 keep them.
void Procistit_Stare(const TLog& Log) {
  if (!Procistuje(Log)) return;
  const TDatumCas Hranice = Ted() - Log.Max_Stari_Dni;
  std::vector<std::pair<int64_t, std::string>> Zustava;
  for (const auto& S : Stare_Soubory(Log)) {
    TMistni_Cas Cas;
    if (Log.Max_Stari_Dni > 0 && platforma::Cas_Zmeny_Souboru(S.second, Cas) &&
        Kodovat_DatumCas(Cas.Rok, Cas.Mesic, Cas.Den, Cas.Hodina, Cas.Minuta, Cas.Sekunda, 0) < Hranice) {
      platforma::Smazat_Soubor(S.second);
      continue;
    }
    Zustava.push_back(S);
  }
  if (Log.Max_Starych > 0 && Zustava.size() > static_cast<size_t>(Log.Max_Starych))
    for (size_t i = 0; i < Zustava.size() - static_cast<size_t>(Log.Max_Starych); ++i)
      platforma::Smazat_Soubor(Zustava[i].second);
}

// Makes the directory with all missing parents. Every level is tried even when one
// before it failed; the root counts as existing.
void Vytvorit_Adresare(const std::string& Adresar) {
  const std::string Cesta = Odstranit_Koncova_Lomitka(Adresar);
  if (Cesta.empty() || Adresar_Existuje(Cesta)) return;
  const char* const oddelovace = platforma::Oddelovace_Cesty;
  for (size_t i = Cesta.find_first_of(oddelovace); i != std::string::npos;
       i = Cesta.find_first_of(oddelovace, i + 1)) {
    const std::string Cast = Cesta.substr(0, i);
    if (!Cast.empty() && !Adresar_Existuje(Cast)) platforma::Vytvorit_Adresar(Cast);
  }
  platforma::Vytvorit_Adresar(Cesta);
}

std::string Sestavit_Radek(const std::string& Zprava) {
  if (Zprava.empty()) return "\r\n";
  // Date, time and milliseconds from one reading of the clock.
  const TDatumCas t = Ted();
  int r, m, d, h, mi, s, ms;
  Dekodovat_DatumCas(t, r, m, d, h, mi, s, ms);
  std::string Radek = DatumCas_Na_Text(t) + "." + Cislo_Tri_Cislice(ms) + ": ";
  return Radek + Zprava + "\r\n";
}

}  // namespace

void Log_Nastavit(TLog& Log, const std::string& Soubor, int32_t Max_Velikost) {
  Log.Soubor = Soubor;
  Log.Max_Velikost = Max_Velikost;
  Log.Max_Starych = 0;
  Log.Max_Stari_Dni = 0;
  Log.Otevreno = false;
  Log.Opakovani.clear();
}

void Log_Otevrit(TLog& Log) {
  if (Log.Otevreno) return;
  try {
    if (Log.Max_Velikost > 0 && Velikost_Souboru(Log.Soubor) > Log.Max_Velikost) {
      Prejmenovat_Velky(Log);
      Procistit_Stare(Log);
    }
    Vytvorit_Adresare(Adresar_Souboru(Log.Soubor));
    Log.Textovy_Soubor = Log_Otevrit_Pro_Zapis(Log.Soubor);
  } catch (...) {
    // Out of memory while building a path: the line is lost like any other failure.
  }
  Log.Otevreno = true;
}

void Log_Zavrit(TLog& Log) {
  Log_Zavrit_Soubor(Log.Textovy_Soubor);
  Log.Textovy_Soubor = -1;
  Log.Otevreno = false;
}

namespace {
// Lines also come from the threads that watch the event commands: one line at a time.
// Recursive, so a call from inside a write reaches the check of Log_Zapsat.
std::recursive_mutex& Zamek_Logu() {
  static std::recursive_mutex Zamek;
  return Zamek;
}
}  // namespace

bool Log_Zapsat(TLog& Log, const std::string& Zprava) {
  const std::lock_guard<std::recursive_mutex> Drzeno(Zamek_Logu());
  // A call made while this log writes a line (from inside that write) is dropped.
  if (Log.Otevreno) return false;
  Log_Otevrit(Log);
  bool Zapsano = false;
  try {
    if (Log.Textovy_Soubor >= 0) Zapsano = Log_Pripojit_Radek(Log.Textovy_Soubor, Sestavit_Radek(Zprava));
  } catch (...) {
    // A clock or allocation failure loses this line only.
  }
  Log_Zavrit(Log);
  return Zapsano;
}

void Log_Zapsat_Opakovane(TLog& Log, const std::string& Zprava, int64_t Ted_ms, int64_t Interval_ms) {
  const std::lock_guard<std::recursive_mutex> Drzeno(Zamek_Logu());
  try {
    // A handful of texts repeat; should ever more arrive, the oldest knowledge goes.
    if (Log.Opakovani.size() > 64) Log.Opakovani.clear();
    const auto Nalez = Log.Opakovani.find(Zprava);
    if (Nalez != Log.Opakovani.end() && Ted_ms - Nalez->second.Zapsano_ms < Interval_ms) {
      ++Nalez->second.Potlaceno;
      return;
    }
    const int64_t Potlaceno = Nalez == Log.Opakovani.end() ? 0 : Nalez->second.Potlaceno;
    const std::string Radek =
        Potlaceno == 0 ? Zprava
                       : Zprava + CZ(" (opakováno ") + std::to_string(Potlaceno) + CZ("krát od minulého zápisu)");
    if (Log_Zapsat(Log, Radek)) Log.Opakovani[Zprava] = {Ted_ms, 0};
  } catch (...) {
    // Out of memory: this line is lost.
  }
}
