// File operations of the software update on Windows.

#include "platform/Soubory_Aktualizace.h"

#include <fcntl.h>
#include <io.h>

#include "platform/Pomocne_Windows.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace platforma {

bool Cas_Zmeny_Souboru(const std::string& Cesta, TMistni_Cas& Cas) {
  Cas = TMistni_Cas{};
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(Siroka_Cesta(Cesta).c_str(), GetFileExInfoStandard, &a)) return false;
  SYSTEMTIME utc{}, t{};
  if (!FileTimeToSystemTime(&a.ftLastWriteTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t))
    return false;
  Cas.Rok = t.wYear;
  Cas.Mesic = t.wMonth;
  Cas.Den = t.wDay;
  Cas.Hodina = t.wHour;
  Cas.Minuta = t.wMinute;
  Cas.Sekunda = (t.wSecond > 59 ? 59 : t.wSecond) / 2 * 2;
  return true;
}

bool Kopirovat_Soubor(const std::string& Z, const std::string& Na) {
  const DWORD a = GetFileAttributesW(Siroka_Cesta(Z).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  std::string slozka = Adresar_Souboru(Na);
  if (slozka.empty()) slozka = ".";
  wchar_t docasny[MAX_PATH + 1];
  if (GetTempFileNameW(Siroka_Cesta(slozka).c_str(), L"kop", 0, docasny) == 0) return false;
  // The copy is an ordinary file whatever the original's attributes were.
  bool ok = CopyFileW(Siroka_Cesta(Z).c_str(), docasny, FALSE) &&
            SetFileAttributesW(docasny, FILE_ATTRIBUTE_NORMAL);
  if (ok) {
    const HANDLE h = CreateFileW(docasny, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (ok)
    ok = MoveFileExW(docasny, Siroka_Cesta(Na).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(docasny);
  return ok;
}

bool Smazat_Soubor(const std::string& Cesta) {
  return DeleteFileW(Siroka_Cesta(Cesta).c_str()) != 0;
}

bool Cist_Adresar(const std::string& Cesta, std::vector<TPolozka_Adresare>& Polozky) {
  Polozky.clear();
  std::wstring vzor = Siroka_Cesta(Cesta);
  if (vzor.empty()) return false;
  if (vzor.back() != L'\\') vzor += L'\\';
  vzor += L'*';
  WIN32_FIND_DATAW d{};
  const HANDLE h = FindFirstFileW(vzor.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring jmeno = d.cFileName;
    if (jmeno == L"." || jmeno == L"..") continue;
    // A junction or link to a folder counts as a file, as a symbolic link does on Linux.
    const bool adresar = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                         !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    Polozky.push_back({Uzky_Text(jmeno), adresar});
  } while (FindNextFileW(h, &d));
  if (GetLastError() != ERROR_NO_MORE_FILES) ok = false;
  FindClose(h);
  return ok;
}

bool Odstranit_Adresar(const std::string& Cesta) {
  return RemoveDirectoryW(Siroka_Cesta(Cesta).c_str()) != 0;
}

bool Nastavit_Normalni(const std::string& Cesta) {
  const std::wstring c = Siroka_Cesta(Cesta);
  const DWORD a = GetFileAttributesW(c.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // A folder keeps being a folder; only its read-only, hidden and system marks go.
  const DWORD nove = (a & FILE_ATTRIBUTE_DIRECTORY)
                         ? a & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM)
                         : FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(c.c_str(), nove) != 0;
}

// Windows runs any file whose extension says it is a program: there is no execute
// permission to add. True for an existing file.
bool Nastavit_Spustitelny(const std::string& Cesta) { return Je_Spustitelny(Cesta); }

bool Je_Spustitelny(const std::string& Cesta) {
  const DWORD a = GetFileAttributesW(Siroka_Cesta(Cesta).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int Vytvorit_Pro_Zapis(const std::string& Cesta) {
  return Otevrit_Popisovac(Cesta, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, _O_WRONLY);
}

int Vytvorit_Novy_Soubor(const std::string& Cesta) {
  // CREATE_NEW fails on any existing entry under the name, a link included.
  return Otevrit_Popisovac(Cesta, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, _O_WRONLY);
}

bool Zavrit_Soubor(int Soubor) {
  if (Soubor < 0) return false;
  return _close(Soubor) == 0;
}

}  // namespace platforma
