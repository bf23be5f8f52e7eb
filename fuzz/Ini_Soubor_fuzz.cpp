// The INI reader on any file: every section and key it lists can be read; a value
// written is read back as written, and the file stays readable.
#include "config/Ini_Soubor.h"
#include "fuzz/Fuzz_Soubor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const auto Soubor = fuzz::Adresar() / "Trivasto.ini";
  fuzz::Zapsat(Soubor, Data, Size);
  TIniSoubor Ini(Soubor.string());

  for (const std::string& Sekce : Ini.Sekce()) {
    fuzz::Musi(Ini.Existuje_Sekce(Sekce));
    for (const std::string& Klic : Ini.Klice(Sekce)) {
      Ini.Cist_Text(Sekce, Klic, "");
      Ini.Cist_Cislo(Sekce, Klic, 0);
    }
  }
  // Names taken from the file when it has some, so writes meet its own sections.
  const auto Sekce = Ini.Sekce();
  const std::string Jmeno = Sekce.empty() ? "PC1 - TRIVASTO_HLIDAC.EXE" : Sekce.front();
  const auto Klice = Ini.Klice(Jmeno);
  const std::string Klic = Klice.empty() ? "X" : Klice.back();
  if (Ini.Zapsat_Text(Jmeno, Klic, "hodnota 1")) {
    fuzz::Musi(Ini.Cist_Text(Jmeno, Klic, "") == "hodnota 1");
    fuzz::Musi(Ini.Existuje_Sekce(Jmeno));
  }
  if (Ini.Zapsat_Cislo("Okno", "Y", -42)) fuzz::Musi(Ini.Cist_Cislo("Okno", "Y", 0) == -42);
  return 0;
}
