#pragma once
// A window timer: ticks arrive through the message loop of the thread that started it,
// never before the interval has passed, and never while a tick's handler is still busy
// unless that handler processes messages itself.

#include <functional>
#include <memory>

class TCasovac {
 public:
  TCasovac();
  explicit TCasovac(int Interval_ms) : TCasovac() { Nastavit_Interval(Interval_ms); }
  ~TCasovac();
  TCasovac(const TCasovac&) = delete;
  TCasovac& operator=(const TCasovac&) = delete;

  void Nastavit_Interval(int ms);  // a running timer starts counting again
  int Interval() const;
  void Spustit();   // (re)starts counting
  // (Re)starts counting with the first tick Prvni_ms from now, the following ones every
  // Interval() after it: timers started together tick apart.
  void Spustit_Po(int Prvni_ms);
  void Zastavit();
  bool Bezi() const;

  // One tick of the system's timer: the handler, after the first tick of Spustit_Po has
  // switched the timer to its interval.
  void Tiknout();

  std::function<void()> Pri_Tiku;  // the handler
  int Tag = 0;                     // a mark of the timer's user

 private:
  struct TData;
  std::unique_ptr<TData> Data_;
};
