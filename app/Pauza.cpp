#include "app/Pauza.h"

#include <chrono>
#include <thread>

std::function<void(int)> Pauza = [](int Sekundy) {
  std::this_thread::sleep_for(std::chrono::seconds(Sekundy));
};
