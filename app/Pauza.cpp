/*
 * Binds the replaceable pause, clocks and process calls to the standard library and the platform
 * layer. Callers go through these variables, so assigning one changes the behaviour for all of
 * them.
 */
#include "app/Pauza.h"

#include <chrono>
#include <thread>

std::function<void(int)> Pauza = [](int Sekundy) {
  std::this_thread::sleep_for(std::chrono::seconds(Sekundy));
};

// The clock's zero point is arbitrary; only differences between readings mean anything.
std::function<int64_t()> Monotonni_ms = [] {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
};

std::function<int64_t()> Stena_ms = [] {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
};

std::function<int(int64_t, platforma::TProces&)> Otevrit_Proces_Behu = platforma::Otevrit_Proces;

std::function<int(platforma::TProces&)> Ukoncit_Proces_Behu = platforma::Ukoncit_Otevreny_Proces;

int Limit_Konce_ms = 30000;
