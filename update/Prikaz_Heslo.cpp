/*
 * Takes one password line, converts it from UTF-8 to cp1250 and stores it. Each step runs only
 * after the one before succeeded, so a failed read or conversion never reaches the write.
 */
#include "update/Prikaz_Heslo.h"

#include <string>

#include "config/IniSoubor.h"
#include "config/Soubor_Hesla.h"
#include "platform/Platforma.h"
#include "util/Text.h"

namespace {

// Returns the exit code, so a caller reports and leaves in one statement.
int Chyba(const std::string& Text_Utf8) {
  platforma::Zapsat_Na_Vystup(2, "Trivasto_aktualizace.exe: " + Text_Utf8 + "\n");
  return 1;
}

}  // namespace

int Prikaz_Heslo() {
  std::string heslo_utf8, heslo, duvod;
  if (!platforma::Precist_Radek_Vstupu(heslo_utf8, true)) return Chyba("na standardním vstupu není heslo");
  if (!Utf8_Na_Cp1250_Presne(heslo_utf8, heslo))
    return Chyba("heslo není text UTF-8 ze znaků kódové stránky 1250");
  if (!Zapsat_Soubor_Hesla(heslo, duvod)) return Chyba(duvod);
  platforma::Zapsat_Na_Vystup(2, "Trivasto_aktualizace.exe: zapsán " + Cp1250_Na_Utf8(Cesta_Hesla()) + "\n");
  return 0;
}
