#include <fcntl.h>
#include <io.h>

#include <random>

#include "platform/Pomocne_Windows.h"
#include "platform/Soubor_Obsah.h"
#include "util/Rutiny.h"

using namespace platforma;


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

namespace {

// How long a change or a read waits for another change of the same file, at most.
constexpr DWORD kCekani_Na_Zamek_Ms = 5000;

// Reads up to Max bytes of the opened file from its start.
int Precist_Vse(HANDLE h, size_t Max, std::string& Obsah, int64_t& Velikost) {
  Obsah.clear();
  Velikost = 0;
  LARGE_INTEGER velikost{};
  LARGE_INTEGER zacatek{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &velikost) ||
      !SetFilePointerEx(h, zacatek, nullptr, FILE_BEGIN))
    return 2;
  Velikost = velikost.QuadPart;
  const size_t chci = static_cast<uint64_t>(Velikost) < Max ? static_cast<size_t>(Velikost) : Max;
  Obsah.resize(chci);
  size_t mam = 0;
  while (mam < chci) {
    DWORD n = 0;
    const DWORD kus = chci - mam < (1u << 30) ? static_cast<DWORD>(chci - mam) : (1u << 30);
    if (!ReadFile(h, Obsah.data() + mam, kus, &n, nullptr)) {
      Obsah.clear();
      return 2;
    }
    if (n == 0) break;
    mam += n;
  }
  Obsah.resize(mam);
  return 0;
}

HANDLE Otevrit(const std::string& Cesta, DWORD Pristup) {
  return CreateFileW(Siroka_Cesta(Cesta).c_str(), Pristup,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Precist(const std::string& Cesta, size_t Max, std::string& Obsah, int64_t& Velikost) {
  Obsah.clear();
  Velikost = 0;
  const HANDLE h = Otevrit(Cesta, GENERIC_READ);
  if (h == INVALID_HANDLE_VALUE) return Chyba_Chybejici_Polozky(GetLastError()) ? 1 : 2;
  const int r = Precist_Vse(h, Max, Obsah, Velikost);
  CloseHandle(h);
  return r;
}

// The identity of an existing folder: its volume's serial number and its index on that
// volume, however the path that reaches it is spelt (letter case, short names, another
// drive letter or share for the same folder). False when it cannot be opened.
bool Identita_Slozky(const std::wstring& Cesta, DWORD& Svazek, uint64_t& Index) {
  // No access asked for, only its attributes: opened even while another holds it.
  const HANDLE h = CreateFileW(Cesta.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  Svazek = info.dwVolumeSerialNumber;
  Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return ok;
}

uint64_t Otisk(std::wstring Text) {
  CharUpperBuffW(Text.data(), static_cast<DWORD>(Text.size()));
  uint64_t otisk = 1469598103934665603ull;  // FNV-1a
  for (wchar_t z : Text) {
    otisk ^= static_cast<uint16_t>(z);
    otisk *= 1099511628211ull;
  }
  return otisk;
}

// The name of the lock of one file, in the global namespace so a copy in another session
// (a scheduled task, a remote desktop) waits for the same lock: the identity of the
// file's folder (volume serial number and file index) and the file's own name, letter
// case aside as Windows compares names and a short name read as the long one. The
// file's own index would not do: a replaced file has a new one, while writers wait for
// the lock of the old. The full path when the folder cannot be opened; empty on failure.
std::wstring Jmeno_Zamku(const std::wstring& Cesta) {
  std::wstring plna(32768, L'\0');
  wchar_t* nazev = nullptr;
  const DWORD n = GetFullPathNameW(Cesta.c_str(), static_cast<DWORD>(plna.size()), plna.data(), &nazev);
  if (n == 0 || n >= plna.size()) return {};
  plna.resize(n);
  wchar_t jmeno[96];
  DWORD svazek = 0;
  uint64_t index = 0;
  if (nazev == nullptr || nazev <= plna.data() ||
      !Identita_Slozky(Dlouha_Cesta(plna.substr(0, static_cast<size_t>(nazev - plna.data()))), svazek,
                       index)) {
    swprintf(jmeno, 96, L"%lsTrivasto.Cesta.%016llx", Globalni_Jmena,
             static_cast<unsigned long long>(Otisk(plna)));
    return jmeno;
  }
  std::wstring soubor = nazev;
  WIN32_FIND_DATAW nalez{};
  const HANDLE h = FindFirstFileW(Dlouha_Cesta(plna).c_str(), &nalez);
  if (h != INVALID_HANDLE_VALUE) {
    soubor = nalez.cFileName;  // the long name, whatever name reached the file
    FindClose(h);
  }
  swprintf(jmeno, 96, L"%lsTrivasto.Soubor.%08lx.%016llx.%016llx", Globalni_Jmena,
           static_cast<unsigned long>(svazek), static_cast<unsigned long long>(index),
           static_cast<unsigned long long>(Otisk(soubor)));
  return jmeno;
}

// Every change of one file, in any process of the computer, holds the same named mutex
// (see Jmeno_Zamku). A lock on the file itself would keep it from being replaced. The
// system releases the mutex of a process that ends, even by a crash.
class TZamek_Souboru {
 public:
  explicit TZamek_Souboru(const std::string& Cesta) {
    const std::wstring jmeno = Jmeno_Zamku(Siroka_Cesta(Cesta));
    if (jmeno.empty()) return;
    TSdileny_Objekt pristup;
    Mutex_ = CreateMutexW(pristup.Atributy(), FALSE, jmeno.c_str());
    if (Mutex_ == nullptr) return;
    const DWORD r = WaitForSingleObject(Mutex_, kCekani_Na_Zamek_Ms);
    // An abandoned mutex is ours now; the file stands as the ended holder left it.
    Drzen_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~TZamek_Souboru() {
    if (Drzen_) ReleaseMutex(Mutex_);
    if (Mutex_ != nullptr) CloseHandle(Mutex_);
  }
  TZamek_Souboru(const TZamek_Souboru&) = delete;
  TZamek_Souboru& operator=(const TZamek_Souboru&) = delete;
  bool Drzen() const { return Drzen_; }

 private:
  HANDLE Mutex_ = nullptr;
  bool Drzen_ = false;
};

bool Zapsat_Handle(HANDLE h, const std::string& Data) {
  LARGE_INTEGER zacatek{};
  if (!SetFilePointerEx(h, zacatek, nullptr, FILE_BEGIN)) return false;
  size_t hotovo = 0;
  while (hotovo < Data.size()) {
    const size_t zbyva = Data.size() - hotovo;
    const DWORD kus = zbyva < (1u << 30) ? static_cast<DWORD>(zbyva) : (1u << 30);
    DWORD n = 0;
    if (!WriteFile(h, Data.data() + hotovo, kus, &n, nullptr) || n == 0) return false;
    hotovo += n;
  }
  return true;
}

bool Nastavit_Delku(HANDLE h, size_t Delka) {
  LARGE_INTEGER d{};
  d.QuadPart = static_cast<LONGLONG>(Delka);
  return SetFilePointerEx(h, d, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// Rewrites the file in place. The room for the whole new content is reserved first, so
// a full disk refuses the change before a byte of the old content is overwritten.
bool Prepsat_Na_Miste(HANDLE h, const std::string& Stary, const std::string& Novy) {
  if (Novy.size() > Stary.size() && !Nastavit_Delku(h, Novy.size())) {
    Nastavit_Delku(h, Stary.size());
    return false;
  }
  if (!Zapsat_Handle(h, Novy) || !Nastavit_Delku(h, Novy.size()) || !FlushFileBuffers(h)) {
    Zapsat_Handle(h, Stary);
    Nastavit_Delku(h, Stary.size());
    FlushFileBuffers(h);
    return false;
  }
  return true;
}

// A new file beside Cesta holding Obsah whole and flushed; its name, empty when none
// could be made (a folder that takes no new file, or a full disk). With Jen_Vlastnik
// the file is the user's alone from its first byte (for a copy that ReplaceFileW then
// gives the old file's access list).
std::wstring Docasna_Kopie(const std::string& Cesta, const std::string& Obsah,
                           SECURITY_ATTRIBUTES* Jen_Vlastnik = nullptr) {
  std::string slozka = Adresar_Souboru(Cesta);
  if (slozka.empty()) slozka = ".";
  std::random_device nahoda;
  for (int pokus = 0; pokus < 20; ++pokus) {
    const std::wstring docasny = Siroka_Cesta(slozka + "\\." + Jmeno_Souboru(Cesta) + "." +
                                              std::to_string(nahoda() % 1000000000u) + ".tmp");
    // CREATE_NEW never opens an existing entry, a link included.
    const HANDLE h = CreateFileW(docasny.c_str(), GENERIC_WRITE, 0, Jen_Vlastnik, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    const bool ok = Zapsat_Handle(h, Obsah) && FlushFileBuffers(h);
    CloseHandle(h);
    if (ok) return docasny;
    DeleteFileW(docasny.c_str());
    return {};
  }
  return {};
}

}  // namespace

int Precist_Zacatek_Souboru(const std::string& Cesta, size_t Max, std::string& Obsah,
                            int64_t& Velikost) {
  return Precist(Cesta, Max, Obsah, Velikost);
}

int Precist_Upravovany_Soubor(const std::string& Cesta, size_t Max, std::string& Obsah,
                              int64_t& Velikost) {
  // Waits (a few seconds at most) for a change under way, then reads as the file stands.
  TZamek_Souboru zamek(Cesta);
  return Precist(Cesta, Max, Obsah, Velikost);
}

bool Upravit_Obsah_Souboru(const std::string& Cesta, size_t Max, TFunkce_Upravy Uprava,
                           void* Data) {
  TZamek_Souboru zamek(Cesta);
  if (!zamek.Drzen()) return false;
  std::string obsah, nove;
  const DWORD atributy = GetFileAttributesW(Siroka_Cesta(Cesta).c_str());
  if (atributy == INVALID_FILE_ATTRIBUTES) {
    if (!Chyba_Chybejici_Polozky(GetLastError())) return false;
    const TUprava u = Zavolat_Upravu(Uprava, Data, std::string(), nove);
    if (u != TUprava::Zapsat) return u == TUprava::Beze_Zmeny;
    // A missing file gets its whole content at once: made beside it and moved in place,
    // failing when another program made one meanwhile.
    const std::wstring docasny = Docasna_Kopie(Cesta, nove);
    if (docasny.empty()) return false;
    if (MoveFileExW(docasny.c_str(), Siroka_Cesta(Cesta).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(docasny.c_str());
    return false;
  }
  if (atributy & FILE_ATTRIBUTE_DIRECTORY) return false;

  // A read-only file, or one this user may not open for writing, is left alone.
  bool jen_cist = (atributy & FILE_ATTRIBUTE_READONLY) != 0;
  HANDLE h = jen_cist ? INVALID_HANDLE_VALUE : Otevrit(Cesta, GENERIC_READ | GENERIC_WRITE);
  if (h == INVALID_HANDLE_VALUE) {
    jen_cist = true;
    h = Otevrit(Cesta, GENERIC_READ);
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  int64_t velikost = 0;
  if (!GetFileInformationByHandle(h, &info) ||
      ((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > Max ||
      Precist_Vse(h, Max, obsah, velikost) != 0) {
    CloseHandle(h);
    return false;
  }
  const TUprava u = Zavolat_Upravu(Uprava, Data, obsah, nove);
  if (u != TUprava::Zapsat || jen_cist) {
    CloseHandle(h);
    return u == TUprava::Beze_Zmeny;
  }

  // A link keeps being a link and several names keep sharing the file: both are
  // rewritten in place, as is a file whose folder takes no new file beside it.
  const bool na_miste = info.nNumberOfLinks > 1 || (atributy & FILE_ATTRIBUTE_REPARSE_POINT);
  // The content may hold passwords: the copy is the user's alone until ReplaceFileW
  // gives it the old file's access list.
  TJen_Vlastnik jen_vlastnik;
  const std::wstring docasny =
      na_miste || !jen_vlastnik.Platne() ? std::wstring() : Docasna_Kopie(Cesta, nove, jen_vlastnik.Atributy());
  if (!docasny.empty()) {
    CloseHandle(h);
    // The old file's access rights, attributes and creation time stay; the file ends
    // with its old or its new content whatever step of the replacement fails.
    if (Nahradit_Soubor(Siroka_Cesta(Cesta), docasny)) return true;
    DeleteFileW(docasny.c_str());
    // A file that may be written but not replaced (no right to delete it) is
    // rewritten in place instead.
    h = Otevrit(Cesta, GENERIC_READ | GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return false;
  }
  const bool ok = Prepsat_Na_Miste(h, obsah, nove);
  CloseHandle(h);
  return ok;
}

