#pragma once
// A picture in memory: rows from the top, each point 0xAARRGGBB.

#include <cstdint>
#include <vector>

struct TObrazek {
  int Sirka = 0;
  int Vyska = 0;
  std::vector<uint32_t> Body;  // Sirka * Vyska points

  bool Prazdny() const {
    return Sirka <= 0 || Vyska <= 0 || Body.size() != static_cast<size_t>(Sirka) * Vyska;
  }
};
