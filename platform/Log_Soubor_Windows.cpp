#include <fcntl.h>
#include <io.h>

#include "platform/Log_Soubor.h"
#include "platform/Pomocne_Windows.h"
#include "platform/Soubor_Obsah.h"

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
  // Writing (not only appending) is asked for so that a line that did not fit whole
  // can be cut off again; the C run-time's append mode still puts every line at the end.
  return Otevrit_Popisovac(Cesta, FILE_APPEND_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY | _O_APPEND);
}

bool Log_Pripojit_Radek(int Soubor, const std::string& Radek) {
  // Nobody else may write the file while it is open here, so its length is where this
  // line begins.
  const __int64 delka = _filelengthi64(Soubor);
  if (delka < 0) return false;
  if (Zapsat_Cely_Obsah(Soubor, Radek)) return true;
  _chsize_s(Soubor, delka);  // a full disk: the part written goes again
  return false;
}

void Log_Zavrit_Soubor(int Soubor) {
  if (Soubor >= 0) _close(Soubor);
}
