/*
 * Fills the calendar fields from GetLocalTime, which reports no failure, so the result is always
 * true.
 */
#include "platform/Hodiny.h"

#include "platform/Pomocne_Windows.h"

bool Mistni_Cas_Ted(TMistni_Cas& Cas) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  Cas.Rok = t.wYear;
  Cas.Mesic = t.wMonth;
  Cas.Den = t.wDay;
  Cas.Hodina = t.wHour;
  Cas.Minuta = t.wMinute;
  Cas.Sekunda = t.wSecond > 59 ? 59 : t.wSecond;
  Cas.Milisekunda = t.wMilliseconds;
  return true;
}
