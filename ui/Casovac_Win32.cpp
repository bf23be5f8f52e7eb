// The window timer as a thread timer (SetTimer): its ticks come as WM_TIMER through the
// message loop of the thread, like every other window message.

#include "ui/Casovac.h"

#include <map>

#include "ui/Okno_Win32.h"

struct TCasovac::TData {
  int Interval = 1000;
  UINT_PTR Id = 0;     // 0 while stopped
  bool Prvni = false;  // the next tick is the first after Spustit_Po
};

namespace {

std::map<UINT_PTR, TCasovac*>& Bezici() {
  static std::map<UINT_PTR, TCasovac*> Casovace;
  return Casovace;
}

void CALLBACK Tik(HWND, UINT, UINT_PTR Id, DWORD) {
  const auto i = Bezici().find(Id);
  if (i != Bezici().end()) i->second->Tiknout();
}

}  // namespace

TCasovac::TCasovac() : Data_(std::make_unique<TData>()) {}

TCasovac::~TCasovac() { Zastavit(); }

void TCasovac::Nastavit_Interval(int ms) {
  Data_->Interval = ms;
  if (Bezi()) Spustit();
}

int TCasovac::Interval() const { return Data_->Interval; }

void TCasovac::Spustit() {
  Zastavit();
  Data_->Id = SetTimer(nullptr, 0, static_cast<UINT>(Data_->Interval), &Tik);
  if (Data_->Id != 0) Bezici()[Data_->Id] = this;
}

void TCasovac::Spustit_Po(int Prvni_ms) {
  Zastavit();
  Data_->Id = SetTimer(nullptr, 0, static_cast<UINT>(Prvni_ms), &Tik);
  if (Data_->Id == 0) return;
  Bezici()[Data_->Id] = this;
  Data_->Prvni = true;
}

void TCasovac::Tiknout() {
  if (Data_->Prvni) {
    // From this tick on the interval itself: the same timer, counted from now.
    Data_->Prvni = false;
    SetTimer(nullptr, Data_->Id, static_cast<UINT>(Data_->Interval), &Tik);
  }
  if (Pri_Tiku) Pri_Tiku();
}

void TCasovac::Zastavit() {
  Data_->Prvni = false;
  if (Data_->Id == 0) return;
  KillTimer(nullptr, Data_->Id);
  Bezici().erase(Data_->Id);
  Data_->Id = 0;
}

bool TCasovac::Bezi() const { return Data_->Id != 0; }
