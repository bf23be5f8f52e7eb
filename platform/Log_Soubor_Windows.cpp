#include <fcntl.h>
#include <io.h>

#include "platform/Log_Soubor.h"
#include "platform/Pomocne_Windows.h"

using namespace platforma;

int Log_Prejmenovat_Bez_Prepsani(const std::string& Z, const std::string& Na) {
  // Without MOVEFILE_REPLACE_EXISTING a taken name fails the call, so "is the number
  // free" and the renaming are one step.
  if (MoveFileExW(Siroka_Cesta(Z).c_str(), Siroka_Cesta(Na).c_str(), 0)) return 0;
  const DWORD chyba = GetLastError();
  return (chyba == ERROR_ALREADY_EXISTS || chyba == ERROR_FILE_EXISTS) ? 1 : 2;
}

int Log_Otevrit_Pro_Zapis(const std::string& Cesta) {
  // Appending only, and shared for reading alone, as designed: while a line is written
  // others may read the log but not write it, and a second writer fails to open it, so
  // its line is lost rather than mixed into this one.
  return Otevrit_Popisovac(Cesta, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS,
                           _O_WRONLY | _O_APPEND);
}

void Log_Zavrit_Soubor(int Soubor) {
  if (Soubor >= 0) _close(Soubor);
}
