// What the two systems share of a held process: it is closed once, when dropped, and a
// process is ended by its id only under the expected name.

#include <utility>

#include "platform/Platforma.h"
#include "platform/Prikaz.h"
#include "util/Text.h"

namespace platforma {

TProces::~TProces() {
  if (Drzeni != -1) Zavrit_Drzeni_Procesu(Drzeni);
}

TProces::TProces(TProces&& Jiny) noexcept { *this = std::move(Jiny); }

TProces& TProces::operator=(TProces&& Jiny) noexcept {
  if (this == &Jiny) return *this;
  if (Drzeni != -1) Zavrit_Drzeni_Procesu(Drzeni);
  Pid = Jiny.Pid;
  Jmeno = std::move(Jiny.Jmeno);
  Kratke_Jmeno = std::move(Jiny.Kratke_Jmeno);
  Argumenty = std::move(Jiny.Argumenty);
  Start_ms = Jiny.Start_ms;
  Vek_ms = Jiny.Vek_ms;
  Rodic = Jiny.Rodic;
  Drzeni = std::exchange(Jiny.Drzeni, -1);
  return *this;
}

int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev) {
  TProces p;
  const int otevreno = Otevrit_Proces(Pid, p);
  if (otevreno != 0) return otevreno == 4 ? 3 : otevreno;
  if (!Proces_Je_Program(p, Ocekavany_Nazev)) return 3;
  const int vysledek = Ukoncit_Otevreny_Proces(p);
  return vysledek == 4 ? 3 : vysledek;  // no access counts as not found here
}

void Ohlasit_Konec_Prikazu(const std::function<void(const std::string&)>& Po_Konci, bool Ukoncen,
                           int Limit_ms, int Kod, int Signal) {
  std::string proc;
  if (Ukoncen)
    proc = CZ("neskončil do ") + std::to_string((Limit_ms + 999) / 1000) + CZ(" s, ukončen");
  else if (Signal != 0)
    proc = CZ("ukončen signálem ") + std::to_string(Signal);
  else if (Kod != 0)
    proc = CZ("skončil s kódem ") + std::to_string(Kod);
  try {
    if (Po_Konci) Po_Konci(proc);
  } catch (...) {
    // The caller's report failed: the command has ended all the same.
  }
}

}  // namespace platforma
