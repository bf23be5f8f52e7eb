#include <time.h>

#include "platform/Hodiny.h"

bool Mistni_Cas_Ted(TMistni_Cas& Cas) {
  Cas = TMistni_Cas{};
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  tm t{};
  // The time zone may change while the program runs (TZ set by a test, a new
  // zone file): localtime_r does not re-read it by itself.
  tzset();
  if (localtime_r(&ts.tv_sec, &t) == nullptr) return false;
  Cas.Rok = t.tm_year + 1900;
  Cas.Mesic = t.tm_mon + 1;
  Cas.Den = t.tm_mday;
  Cas.Hodina = t.tm_hour;
  Cas.Minuta = t.tm_min;
  // A leap second (60) is folded into the last second of its minute.
  Cas.Sekunda = t.tm_sec > 59 ? 59 : t.tm_sec;
  Cas.Milisekunda = static_cast<int>(ts.tv_nsec / 1000000);
  return true;
}
