// The password file reader on any Trivasto.dat: never more password than the file holds
// words for.
#include "config/IniSoubor.h"
#include "fuzz/Fuzz_Soubor.h"
#include "util/Rutiny.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Pripraveno = [] {
    Nastavit_Cestu_Programu((fuzz::Adresar() / "Trivasto_hlidac.exe").string());
    return true;
  }();
  (void)Pripraveno;
  fuzz::Zapsat(fuzz::Adresar() / "Trivasto.dat", Data, Size);
  const std::string Heslo = Nacti_Heslo();
  fuzz::Musi(Size >= 8 ? Heslo.size() <= (Size - 8) / 4 : Heslo.empty());
  return 0;
}
