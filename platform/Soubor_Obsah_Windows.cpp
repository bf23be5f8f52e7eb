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

// Every change of one file, in any process of the session, holds the same named mutex:
// its name comes from the file's full path (letter case aside, as Windows compares
// names). A lock on the file itself would keep it from being replaced. The system
// releases the mutex of a process that ends, even by a crash.
class TZamek_Souboru {
 public:
  explicit TZamek_Souboru(const std::string& Cesta) {
    const std::wstring cesta = Siroka_Cesta(Cesta);
    std::wstring plna(32768, L'\0');
    const DWORD n = GetFullPathNameW(cesta.c_str(), static_cast<DWORD>(plna.size()), plna.data(),
                                     nullptr);
    if (n == 0 || n >= plna.size()) return;
    plna.resize(n);
    CharUpperBuffW(plna.data(), n);
    uint64_t otisk = 1469598103934665603ull;  // FNV-1a
    for (wchar_t z : plna) {
      otisk ^= static_cast<uint16_t>(z);
      otisk *= 1099511628211ull;
    }
    wchar_t jmeno[64];
    swprintf(jmeno, 64, L"Trivasto.Soubor.%016llx", static_cast<unsigned long long>(otisk));
    Mutex_ = CreateMutexW(nullptr, FALSE, jmeno);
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
    // ReplaceFileW keeps the old file's access rights, attributes and creation time.
    if (ReplaceFileW(Siroka_Cesta(Cesta).c_str(), docasny.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
      return true;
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

