// File operations of the software update on Windows.

#include "platform/Soubory_Aktualizace.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <new>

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

namespace {

// Windows keeps no access bits: of the owner's write bit only the read-only attribute
// is left, and every file that its extension makes a program can be run.
constexpr int Bit_Zapisu_Vlastnika = 0200;

// Writes through Zapis into a temporary file beside Na made exclusively (CREATE_NEW never
// opens an existing entry or follows a link of that name), read-only when Prava withhold
// the owner's write bit, flushed, then renamed over Na once it is whole.
// With Zabezpeceni the temporary file is made with those security attributes.
template <class TZapis>
bool Nahradit(const std::string& Na, int Prava, TZapis Zapis, SECURITY_ATTRIBUTES* Zabezpeceni = nullptr) {
  std::string slozka = Adresar_Souboru(Na);
  if (slozka.empty()) slozka = ".";
  HANDLE h = INVALID_HANDLE_VALUE;
  std::wstring docasny;
  for (int pokus = 0; pokus < 100 && h == INVALID_HANDLE_VALUE; ++pokus) {
    wchar_t jmeno[64];
    swprintf(jmeno, 64, L"\\.kopie_%08lx%04x", static_cast<unsigned long>(GetTickCount()),
             static_cast<unsigned>((GetCurrentProcessId() * 31u + static_cast<unsigned>(pokus)) & 0xFFFF));
    docasny = Siroka_Cesta(slozka) + jmeno;
    h = CreateFileW(docasny.c_str(), GENERIC_WRITE, 0, Zabezpeceni, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = Zapis(h);
  if (!FlushFileBuffers(h)) ok = false;
  if (!CloseHandle(h)) ok = false;
  if (ok) {
    // A read-only file under the name would refuse the replacement: its attribute goes
    // first, and the new file gets the one Prava ask for once it stands.
    const std::wstring na = Siroka_Cesta(Na);
    const DWORD a = GetFileAttributesW(na.c_str());
    const bool soubor = a != INVALID_FILE_ATTRIBUTES &&
                        !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    if (soubor && (a & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(na.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    // An existing file is replaced by ReplaceFileW, so it keeps its access list (a
    // restricted ftp.ini stays restricted) and ends with its old or its new content.
    // Where that cannot be done (a file system without it) the copy is renamed over
    // it, as a link of the name always is.
    ok = soubor && Nahradit_Soubor(na, docasny);
    if (!ok && GetFileAttributesW(docasny.c_str()) != INVALID_FILE_ATTRIBUTES)
      ok = MoveFileExW(docasny.c_str(), na.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (ok) {
      const DWORD b = GetFileAttributesW(na.c_str());
      if (b != INVALID_FILE_ATTRIBUTES) {
        const DWORD chci = (Prava & Bit_Zapisu_Vlastnika) ? (b & ~FILE_ATTRIBUTE_READONLY)
                                                          : (b | FILE_ATTRIBUTE_READONLY);
        if (chci != b) SetFileAttributesW(na.c_str(), chci);
      }
    } else if (soubor && (a & FILE_ATTRIBUTE_READONLY)) {
      SetFileAttributesW(na.c_str(), a);
    }
  }
  if (!ok) {
    SetFileAttributesW(docasny.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(docasny.c_str());
  }
  return ok;
}

bool Zapsat_Vse(HANDLE h, const char* Data, size_t Delka) {
  while (Delka > 0) {
    const DWORD kus = Delka > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Delka);
    DWORD zapsano = 0;
    if (!WriteFile(h, Data, kus, &zapsano, nullptr) || zapsano == 0) return false;
    Data += zapsano;
    Delka -= zapsano;
  }
  return true;
}

// A regular file opened for reading; a link of the name is opened itself (and then
// refused), never followed, when Bez_Odkazu.
HANDLE Otevrit_Ke_Cteni(const std::string& Cesta, bool Bez_Odkazu) {
  const HANDLE h = CreateFileW(Siroka_Cesta(Cesta).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               Bez_Odkazu ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION i{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &i) ||
      (i.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

bool Kopirovat_Soubor(const std::string& Z, const std::string& Na, bool Bez_Odkazu) {
  const HANDLE zdroj = Otevrit_Ke_Cteni(Z, Bez_Odkazu);
  if (zdroj == INVALID_HANDLE_VALUE) return false;
  // The copy keeps the original's time of last change, as CopyFile does.
  FILETIME zmena{};
  if (!GetFileTime(zdroj, nullptr, nullptr, &zmena)) {
    CloseHandle(zdroj);
    return false;
  }
  const bool ok = Nahradit(Na, Prava_Souboru(Z) < 0 ? Prava_Noveho_Souboru() : Prava_Souboru(Z),
                           [zdroj, &zmena](HANDLE cil) {
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(zdroj, buf, sizeof buf, &n, nullptr)) return false;
      if (n == 0) return SetFileTime(cil, nullptr, nullptr, &zmena) != 0;
      if (!Zapsat_Vse(cil, buf, n)) return false;
    }
  });
  CloseHandle(zdroj);
  return ok;
}

bool Zapsat_Soubor_Nahradou(const std::string& Na, const std::string& Obsah, int Prava) {
  return Nahradit(Na, Prava, [&Obsah](HANDLE cil) { return Zapsat_Vse(cil, Obsah.data(), Obsah.size()); });
}

bool Zapsat_Soubor_Vlastnika(const std::string& Na, const std::string& Obsah) {
  // ReplaceFileW gives an existing file's access list to the copy; a new file keeps the
  // user's alone.
  TJen_Vlastnik jen_vlastnik;
  if (!jen_vlastnik.Platne()) return false;
  const int prava = Prava_Souboru(Na);
  return Nahradit(Na, prava < 0 ? 0600 : prava,
                  [&Obsah](HANDLE cil) { return Zapsat_Vse(cil, Obsah.data(), Obsah.size()); },
                  jen_vlastnik.Atributy());
}

// The nearest Windows has to access bits: everyone reads, the owner writes unless the
// file is read-only.
int Prava_Souboru(const std::string& Cesta) {
  const DWORD a = GetFileAttributesW(Siroka_Cesta(Cesta).c_str());
  if (a == INVALID_FILE_ATTRIBUTES ||
      (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return -1;
  return (a & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
}

int Prava_Noveho_Souboru() { return 0644; }

int Prava_Spustitelne(int Prava) {
  int x = 0;
  if (Prava & 0400) x |= 0100;
  if (Prava & 0040) x |= 0010;
  if (Prava & 0004) x |= 0001;
  return Prava | x;
}

int Precist_Soubor_Bez_Odkazu(const std::string& Cesta, std::string& Obsah, int64_t Limit) {
  Obsah.clear();
  const HANDLE h = Otevrit_Ke_Cteni(Cesta, true);
  if (h == INVALID_HANDLE_VALUE) return 1;
  int vysledek = 0;
  try {
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
        vysledek = 2;
        break;
      }
      if (n == 0) break;
      if (static_cast<int64_t>(Obsah.size()) + n > Limit) {
        vysledek = 2;
        break;
      }
      Obsah.append(buf, n);
    }
  } catch (const std::bad_alloc&) {
    vysledek = 2;
  }
  CloseHandle(h);
  if (vysledek != 0) Obsah.clear();
  return vysledek;
}

// A new folder of a name not taken yet, made with an access list of the user alone, which
// what is downloaded into it inherits from the start.
std::string Vytvorit_Soukromy_Adresar(const std::string& Adresar) {
  for (int pokus = 0; pokus < 100; ++pokus) {
    char jmeno[48];
    snprintf(jmeno, sizeof jmeno, "\\.aktualizace_%08lx%04x",
             static_cast<unsigned long>(GetTickCount()),
             static_cast<unsigned>((GetCurrentProcessId() * 31u + static_cast<unsigned>(pokus)) & 0xFFFF));
    const std::string cesta = Adresar + jmeno;
    const int r = Vytvorit_Novy_Soukromy_Adresar(cesta);
    if (r == 0) return cesta;
    if (r != 1) return std::string();
  }
  return std::string();
}

int Vytvorit_Novy_Soukromy_Adresar(const std::string& Cesta) {
  TJen_Vlastnik jen_vlastnik;
  if (!jen_vlastnik.Platne()) return 2;
  // CreateDirectoryW makes the folder or fails: a junction or link of the name, even one
  // made a moment before, is never entered.
  if (CreateDirectoryW(Siroka_Cesta(Cesta).c_str(), jen_vlastnik.Atributy())) return 0;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 2;
}

bool Je_Odkaz(const std::string& Cesta) {
  // The attributes are the link's own: a reparse point is never followed here.
  const DWORD a = GetFileAttributesW(Siroka_Cesta(Cesta).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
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

int Vytvorit_Novy_Soubor(const std::string& Cesta) {
  // CREATE_NEW fails on any existing entry under the name, a link included.
  return Otevrit_Popisovac(Cesta, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, _O_WRONLY);
}

bool Zavrit_Soubor(int Soubor) {
  if (Soubor < 0) return false;
  return _close(Soubor) == 0;
}

}  // namespace platforma
