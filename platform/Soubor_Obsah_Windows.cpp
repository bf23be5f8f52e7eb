#include <fcntl.h>
#include <io.h>

#include <random>

#include "platform/Pomocne_Windows.h"
#include "platform/Soubor_Obsah.h"
#include "util/Rutiny.h"

using namespace platforma;

namespace {

// In place, for a file that cannot be replaced by another one (a folder the user may
// not create files in). Not proof against a crash in the middle, but the only way to
// keep such a file up to date.
bool Prepsat_Na_Miste(const std::string& Cesta, const std::string& Obsah) {
  const int fd = Otevrit_Popisovac(Cesta, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, _O_WRONLY);
  if (fd < 0) return false;
  bool ok = Zapsat_Cely_Obsah(fd, Obsah) && _chsize_s(fd, static_cast<__int64>(Obsah.size())) == 0 &&
            _commit(fd) == 0;
  if (_close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

bool Zapsat_Cely_Obsah(int fd, const char* Data, size_t Delka) {
  size_t hotovo = 0;
  while (hotovo < Delka) {
    const size_t kus = Delka - hotovo < (1u << 30) ? Delka - hotovo : (1u << 30);
    const int n = _write(fd, Data + hotovo, static_cast<unsigned>(kus));
    if (n <= 0) return false;
    hotovo += static_cast<size_t>(n);
  }
  return true;
}

int Precist_Zacatek_Souboru(const std::string& Cesta, size_t Max, std::string& Obsah,
                            int64_t& Velikost) {
  Obsah.clear();
  Velikost = 0;
  const HANDLE h = CreateFileW(Siroka_Cesta(Cesta).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Chyba_Chybejici_Polozky(GetLastError()) ? 1 : 2;
  LARGE_INTEGER velikost{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &velikost)) {
    CloseHandle(h);
    return 2;
  }
  Velikost = velikost.QuadPart;
  const size_t chci = static_cast<uint64_t>(Velikost) < Max ? static_cast<size_t>(Velikost) : Max;
  Obsah.resize(chci);
  size_t mam = 0;
  while (mam < chci) {
    DWORD n = 0;
    const DWORD kus = chci - mam < (1u << 30) ? static_cast<DWORD>(chci - mam) : (1u << 30);
    if (!ReadFile(h, Obsah.data() + mam, kus, &n, nullptr)) {
      CloseHandle(h);
      Obsah.clear();
      return 2;
    }
    if (n == 0) break;
    mam += n;
  }
  Obsah.resize(mam);
  CloseHandle(h);
  return 0;
}

bool Nahradit_Obsah_Souboru(const std::string& Cesta, const std::string& Obsah) {
  const std::wstring cil = Siroka_Cesta(Cesta);
  const DWORD atributy = GetFileAttributesW(cil.c_str());
  const bool existuje = atributy != INVALID_FILE_ATTRIBUTES;
  if (existuje && (atributy & FILE_ATTRIBUTE_DIRECTORY)) return false;

  std::string slozka = Adresar_Souboru(Cesta);
  if (slozka.empty()) slozka = ".";
  std::random_device nahoda;
  std::string docasny;
  int fd = -1;
  for (int pokus = 0; pokus < 20 && fd < 0; ++pokus) {
    docasny = slozka + "\\." + Jmeno_Souboru(Cesta) + "." +
              std::to_string(nahoda() % 1000000000u) + ".tmp";
    fd = Otevrit_Popisovac(docasny, GENERIC_WRITE, 0, CREATE_NEW, _O_WRONLY);
    if (fd < 0 && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (fd < 0) return Prepsat_Na_Miste(Cesta, Obsah);

  bool ok = Zapsat_Cely_Obsah(fd, Obsah) && _commit(fd) == 0;
  if (_close(fd) != 0) ok = false;
  const std::wstring novy = Siroka_Cesta(docasny);
  if (ok) {
    // ReplaceFileW keeps the old file's access rights, attributes and creation time.
    ok = existuje ? ReplaceFileW(cil.c_str(), novy.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                  : MoveFileExW(novy.c_str(), cil.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    DeleteFileW(novy.c_str());
    // A file that may be written but not replaced (no right to delete it) is
    // rewritten in place instead.
    return existuje && Prepsat_Na_Miste(Cesta, Obsah);
  }
  return true;
}
