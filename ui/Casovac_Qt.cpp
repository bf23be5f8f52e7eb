// The window timer as a QTimer.

#include "ui/Casovac.h"

#include <QTimer>

struct TCasovac::TData {
  QTimer Casovac;
  int Interval = 0;
  bool Prvni = false;  // the next tick is the first after Spustit_Po
};

TCasovac::TCasovac() : Data_(std::make_unique<TData>()) {
  Data_->Casovac.setTimerType(Qt::PreciseTimer);  // never before the promised time
  QObject::connect(&Data_->Casovac, &QTimer::timeout, [this] { Tiknout(); });
}

void TCasovac::Tiknout() {
  if (Data_->Prvni) {
    // From this tick on the interval itself, counted from now.
    Data_->Prvni = false;
    Data_->Casovac.setInterval(Data_->Interval);
  }
  if (Pri_Tiku) Pri_Tiku();
}

TCasovac::~TCasovac() = default;

void TCasovac::Nastavit_Interval(int ms) {
  Data_->Interval = ms;
  Data_->Prvni = false;
  Data_->Casovac.setInterval(ms);
}
int TCasovac::Interval() const { return Data_->Interval; }
void TCasovac::Spustit() {
  Data_->Prvni = false;
  Data_->Casovac.start(Data_->Interval);
}
void TCasovac::Spustit_Po(int Prvni_ms) {
  Data_->Prvni = true;
  Data_->Casovac.start(Prvni_ms);
}
void TCasovac::Zastavit() {
  Data_->Prvni = false;
  Data_->Casovac.stop();
}
bool TCasovac::Bezi() const { return Data_->Casovac.isActive(); }
