// Hodnota_Klice on any document and key: what it gives is a part of the document.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/Fuzz_Soubor.h"
#include "update/Aktualizace_Software_Class.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzedDataProvider Vstup(Data, Size);
  const std::string Klic = Vstup.ConsumeRandomLengthString(16);
  const std::string Text = Vstup.ConsumeRemainingBytesAsString();
  const std::string Hodnota = T_Aktualizace_Software_Logovani::Hodnota_Klice(Klic, Text);
  fuzz::Musi(Text.find(Hodnota) != std::string::npos);
  // The two keys the update log asks the IP-information service for.
  T_Aktualizace_Software_Logovani::Hodnota_Klice("\"ip\":", Text);
  T_Aktualizace_Software_Logovani::Hodnota_Klice("\"city\":", Text);
  return 0;
}
