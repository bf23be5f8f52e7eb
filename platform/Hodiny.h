#pragma once
// The system clock as local calendar time.

#include <cstdint>

struct TMistni_Cas {
  int Rok = 0;
  int Mesic = 0;
  int Den = 0;
  int Hodina = 0;
  int Minuta = 0;
  int Sekunda = 0;
  int Milisekunda = 0;
};

// The current moment in the local time zone, milliseconds included.
// False when the system cannot convert it (the fields are then zero).
bool Mistni_Cas_Ted(TMistni_Cas& Cas);
