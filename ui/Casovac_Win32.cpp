// The window timer as a thread timer (SetTimer): its ticks come as WM_TIMER through the
// message loop of the thread, like every other window message.

#include "ui/Casovac.h"

#include <map>

#include "ui/Okno_Win32.h"

struct TCasovac::TData {
  int Interval = 1000;
  UINT_PTR Id = 0;  // 0 while stopped
};

namespace {

std::map<UINT_PTR, TCasovac*>& Bezici() {
  static std::map<UINT_PTR, TCasovac*> Casovace;
  return Casovace;
}

void CALLBACK Tik(HWND, UINT, UINT_PTR Id, DWORD) {
  const auto i = Bezici().find(Id);
  if (i != Bezici().end() && i->second->Pri_Tiku) i->second->Pri_Tiku();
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

void TCasovac::Zastavit() {
  if (Data_->Id == 0) return;
  KillTimer(nullptr, Data_->Id);
  Bezici().erase(Data_->Id);
  Data_->Id = 0;
}

bool TCasovac::Bezi() const { return Data_->Id != 0; }
