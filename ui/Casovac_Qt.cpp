// The window timer as a QTimer.

#include "ui/Casovac.h"

#include <QTimer>

struct TCasovac::TData {
  QTimer Casovac;
};

TCasovac::TCasovac() : Data_(std::make_unique<TData>()) {
  Data_->Casovac.setTimerType(Qt::PreciseTimer);  // never before the promised time
  QObject::connect(&Data_->Casovac, &QTimer::timeout, [this] {
    if (Pri_Tiku) Pri_Tiku();
  });
}

TCasovac::~TCasovac() = default;

void TCasovac::Nastavit_Interval(int ms) { Data_->Casovac.setInterval(ms); }
int TCasovac::Interval() const { return Data_->Casovac.interval(); }
void TCasovac::Spustit() { Data_->Casovac.start(); }
void TCasovac::Zastavit() { Data_->Casovac.stop(); }
bool TCasovac::Bezi() const { return Data_->Casovac.isActive(); }
