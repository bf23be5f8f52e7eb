// What the two systems share of a held process: it is closed once, when dropped.

#include <utility>

#include "platform/Platforma.h"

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

}  // namespace platforma
