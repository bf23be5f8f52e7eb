// The command-line splitter on any parameter text; and each argument it gives, quoted
// by Uvozovat_Parametr, comes back from the splitter whole and unchanged.
#include "fuzz/Fuzz_Soubor.h"
#include "util/Rutiny.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  const TPoleString Casti = Rozdelit_Prikazovy_Radek(Text);

  std::string Radek;
  for (const auto& Cast : Casti) Radek += (Radek.empty() ? "" : " ") + Uvozovat_Parametr(Cast);
  fuzz::Musi(Rozdelit_Prikazovy_Radek(Radek) == Casti);

  // The text itself as one argument (a job name as the restart passes it).
  if (Text.find('\0') == std::string::npos)
    fuzz::Musi(Rozdelit_Prikazovy_Radek(Uvozovat_Parametr(Text)) == TPoleString{Text});
  return 0;
}
