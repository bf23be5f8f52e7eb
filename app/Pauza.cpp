#include "app/Pauza.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>

std::function<void(int)> Pauza = [](int Sekundy) {
  std::this_thread::sleep_for(std::chrono::seconds(Sekundy));
};

void Zpracovat_Zpravy() { QCoreApplication::processEvents(); }
