// Signature checking of update files on any public key and signature file: the first
// line of the input is the key setting, the rest the .minisig file of a fixed file.
// Nothing but the real key and signature may pass.
#include "fuzz/Fuzz_Soubor.h"
#include "update/Overeni_Podpisu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Vstup(reinterpret_cast<const char*>(Data), Size);
  const size_t Konec_Klice = Vstup.find('\n');
  const std::string Klic = Vstup.substr(0, Konec_Klice);
  const std::string Podpis = Konec_Klice == std::string::npos ? "" : Vstup.substr(Konec_Klice + 1);

  static const auto Soubor = [] {
    const auto Cesta = fuzz::Adresar() / "aktualizace.dat";
    const std::string Obsah = "Trivasto update\n";
    fuzz::Zapsat(Cesta, reinterpret_cast<const uint8_t*>(Obsah.data()), Obsah.size());
    return Cesta;
  }();
  const auto Soubor_Podpisu = fuzz::Adresar() / "aktualizace.dat.minisig";
  fuzz::Zapsat(Soubor_Podpisu, reinterpret_cast<const uint8_t*>(Podpis.data()), Podpis.size());
  const TOvereni Vysledek = Overit_Podpis(Soubor.string(), Soubor_Podpisu.string(), "aktualizace.dat", Klic);
  Popis_Overeni(Vysledek);
  return 0;
}
