// The update check's server-side files on any content: the server list aktualizace.ini
// read into lines as the check reads it, and the same bytes as the override file
// ftp.ini with its server logins and encoded passwords.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/Fuzz_Soubor.h"
#include "update/Aktualizace_Software_Class.h"
#include "util/Rutiny.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Pripraveno = [] {
    // The password offsets come from Trivasto.ini of the program's folder (none: defaults).
    Nastavit_Cestu_Programu((fuzz::Adresar() / "Trivasto_hlidac.exe").string());
    return true;
  }();
  (void)Pripraveno;
  const auto Seznam = fuzz::Adresar() / "aktualizace.ini";
  fuzz::Zapsat(Seznam, Data, Size);
  std::string Text;
  fuzz::Musi(T_Aktualizace_Software::Precist_Text_Ze_Souboru(Seznam.string(), Text) == 0);
  TPoleString Radky;
  Seznam_To_Pole(Text, "\r\n", Radky, true);
  for (const auto& Radek : Radky) fuzz::Musi(Radek.find_first_of("\r\n") == std::string::npos);

  const auto Ftp = fuzz::Adresar() / "ftp.ini";
  fuzz::Zapsat(Ftp, Data, Size);
  T_FTP_Loginy Loginy;
  T_FTP::Nacist_Loginy(Ftp.string(), "", Loginy);
  for (const auto& Login : Loginy) fuzz::Musi(!Login.host.empty());

  FuzzedDataProvider Vstup(Data, Size);
  const auto Posun = Vstup.ConsumeIntegral<int32_t>();
  const auto Delitel = Vstup.ConsumeIntegral<int32_t>();
  T_FTP::Dekodovat_Heslo(Vstup.ConsumeRemainingBytesAsString(), Posun, Delitel);
  return 0;
}
