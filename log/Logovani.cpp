#include "log/Logovani.h"

#include <mutex>

#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "util/Datum.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"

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

// Renames the log to the first free number. Old numbered files stay. A rename that
// fails for any reason but a taken name is given up: the log then goes on growing.
void Prejmenovat_Velky(const TLog& Log) {
  for (int n = 0; n <= kMax_Cislo; ++n) {
    const std::string Nove = Cislovane_Jmeno(Log.Soubor, n);
    if (Nove == Log.Soubor) continue;
    if (Log_Prejmenovat_Bez_Prepsani(Log.Soubor, Nove) != 1) return;
  }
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
  Log.Otevreno = false;
}

void Log_Otevrit(TLog& Log) {
  if (Log.Otevreno) return;
  try {
    if (Log.Max_Velikost > 0 && Velikost_Souboru(Log.Soubor) > Log.Max_Velikost)
      Prejmenovat_Velky(Log);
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

void Log_Zapsat(TLog& Log, const std::string& Zprava) {
  // Lines also come from the threads that watch the event commands: one line at a time.
  // Recursive, so a call from inside a write reaches the check below.
  static std::recursive_mutex Zamek;
  const std::lock_guard<std::recursive_mutex> Drzeno(Zamek);
  // A call made while this log writes a line (from inside that write) is dropped.
  if (Log.Otevreno) return;
  Log_Otevrit(Log);
  try {
    if (Log.Textovy_Soubor >= 0) Log_Pripojit_Radek(Log.Textovy_Soubor, Sestavit_Radek(Zprava));
  } catch (...) {
    // A clock or allocation failure loses this line only.
  }
  Log_Zavrit(Log);
}
