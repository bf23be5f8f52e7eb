// Seznam_To_Pole: any text and separator. Kept empty items joined by the separator give
// the text back; without them no item is empty.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/Fuzz_Soubor.h"
#include "util/Rutiny.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider Vstup(Data, Size);
  const std::string Oddelovac = Vstup.ConsumeRandomLengthString(8);
  const std::string Text = Vstup.ConsumeRemainingBytesAsString();

  TPoleString Pole;
  Seznam_To_Pole(Text, Oddelovac, Pole, true);
  if (!Oddelovac.empty()) {
    std::string Spojeno;
    for (size_t i = 0; i < Pole.size(); ++i) Spojeno += (i > 0 ? Oddelovac : "") + Pole[i];
    fuzz::Musi(Spojeno == Text);
  }
  Seznam_To_Pole(Text, Oddelovac, Pole, false);
  for (const auto& Polozka : Pole) fuzz::Musi(!Polozka.empty());
  return 0;
}
