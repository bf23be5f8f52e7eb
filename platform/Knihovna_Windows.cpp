#include "platform/Knihovna.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Pomocne_Windows.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"

namespace platforma {

namespace {

// The names of the DLLs a DLL file imports, read from its import table; empty when the
// file is no DLL this can read.
std::vector<std::string> Importy(const std::wstring& Soubor) {
  std::vector<std::string> v;
  const HANDLE h = CreateFileW(Soubor.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return v;
  LARGE_INTEGER velikost{};
  std::string d;
  if (GetFileSizeEx(h, &velikost) && velikost.QuadPart > 0 && velikost.QuadPart < (256LL << 20)) {
    d.resize(static_cast<size_t>(velikost.QuadPart));
    DWORD n = 0;
    if (!ReadFile(h, d.data(), static_cast<DWORD>(d.size()), &n, nullptr) || n != d.size()) d.clear();
  }
  CloseHandle(h);
  // Every read is checked against the file's end.
  auto cist = [&d](size_t Kde, auto& Cil) {
    if (Kde > d.size() || d.size() - Kde < sizeof Cil) return false;
    std::memcpy(&Cil, d.data() + Kde, sizeof Cil);
    return true;
  };
  IMAGE_DOS_HEADER dos{};
  DWORD podpis = 0;
  IMAGE_FILE_HEADER hlavicka{};
  WORD magie = 0;
  if (!cist(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) return v;
  const size_t nt = static_cast<size_t>(dos.e_lfanew);
  if (!cist(nt, podpis) || podpis != IMAGE_NT_SIGNATURE || !cist(nt + 4, hlavicka)) return v;
  const size_t volitelna = nt + 4 + sizeof(IMAGE_FILE_HEADER);
  if (!cist(volitelna, magie)) return v;
  IMAGE_DATA_DIRECTORY importy{};
  if (magie == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    IMAGE_OPTIONAL_HEADER64 o{};
    if (!cist(volitelna, o) || o.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return v;
    importy = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  } else if (magie == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    IMAGE_OPTIONAL_HEADER32 o{};
    if (!cist(volitelna, o) || o.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return v;
    importy = o.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  } else {
    return v;
  }
  std::vector<IMAGE_SECTION_HEADER> oddily(hlavicka.NumberOfSections);
  for (size_t i = 0; i < oddily.size(); ++i)
    if (!cist(volitelna + hlavicka.SizeOfOptionalHeader + i * sizeof(IMAGE_SECTION_HEADER), oddily[i])) return v;
  // A relative virtual address as the file's offset; SIZE_MAX when no section holds it.
  auto pozice = [&oddily](DWORD Rva) -> size_t {
    for (const IMAGE_SECTION_HEADER& o : oddily) {
      const DWORD delka = std::max(o.Misc.VirtualSize, o.SizeOfRawData);
      if (Rva >= o.VirtualAddress && Rva - o.VirtualAddress < delka)
        return static_cast<size_t>(o.PointerToRawData) + (Rva - o.VirtualAddress);
    }
    return SIZE_MAX;
  };
  if (importy.VirtualAddress == 0) return v;
  size_t p = pozice(importy.VirtualAddress);
  for (int i = 0; i < 1000 && p != SIZE_MAX; ++i, p += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR popis{};
    if (!cist(p, popis) || popis.Name == 0) break;
    const size_t jmeno = pozice(popis.Name);
    if (jmeno >= d.size()) break;
    const size_t konec = d.find('\0', jmeno);
    if (konec == std::string::npos || konec - jmeno > MAX_PATH) break;
    v.push_back(d.substr(jmeno, konec - jmeno));
  }
  return v;
}

// Before a DLL is loaded by its path (whose folder the loader searches first for what it
// imports), every DLL of Windows it imports, directly or through a DLL beside it, is
// loaded from the system folder: a file of that name planted beside it is never taken.
void Nacist_Systemove_Importy(const std::wstring& Soubor, int Hloubka = 0) {
  if (Hloubka > 4) return;
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const size_t lomitko = Soubor.find_last_of(L"\\/");
  const std::wstring slozka = lomitko == std::wstring::npos ? std::wstring() : Soubor.substr(0, lomitko + 1);
  for (const std::string& i : Importy(Soubor)) {
    const std::wstring jmeno(i.begin(), i.end());  // import names are ASCII
    if (GetFileAttributesW((std::wstring(system) + L"\\" + jmeno).c_str()) != INVALID_FILE_ATTRIBUTES) {
      Volani_Windows.LoadLibraryExW(jmeno.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);  // stays loaded
    } else if (!slozka.empty() && GetFileAttributesW((slozka + jmeno).c_str()) != INVALID_FILE_ATTRIBUTES) {
      Nacist_Systemove_Importy(slozka + jmeno, Hloubka + 1);
    }
  }
}

}  // namespace

void* Knihovna_Nacist(const std::string& Jmeno) {
  if (Jmeno.empty()) return nullptr;
  // The client library itself loads the authentication plugin a server asks for by its
  // bare name: from here on such loads search the program's folder and the system's
  // folders only, too, so a DLL of that name in the current directory or along PATH is
  // never run.
  static const bool Omezeno = SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  (void)Omezeno;
  const std::wstring jmeno = Siroka_Cesta(Jmeno);
  // A bare name is looked for in the program's folder and the system's folders only,
  // never in the current directory or along PATH, where anyone may have put a DLL of
  // that name. A path names the library itself; its own DLLs are found beside it.
  const bool cesta = jmeno.find_first_of(L"\\:") != std::wstring::npos;
  const DWORD hledat = cesta ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                             : LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  // A library that cannot be loaded is reported by the result, never by a dialog box
  // that would wait for someone to close it.
  DWORD puvodni = 0;
  const bool rezim = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &puvodni);
  if (cesta) Nacist_Systemove_Importy(jmeno);
  HMODULE h = Volani_Windows.LoadLibraryExW(jmeno.c_str(), nullptr, hledat);
  if (rezim) SetThreadErrorMode(puvodni, nullptr);
  return reinterpret_cast<void*>(h);
}

void* Knihovna_Programu(const std::string& Jmeno) {
  if (Jmeno.empty()) return nullptr;
  if (Jmeno.find_first_of("\\/:") != std::string::npos) return Knihovna_Nacist(Jmeno);
  // The library folder beside the running program file itself, even where a caller has
  // set another folder as the program's; never a file of that name in the program's own
  // folder, where the family's programs keep theirs.
  const std::string slozka = Adresar_Souboru(Cesta_Spustitelneho_Souboru());
  if (slozka.empty()) return nullptr;
  return Knihovna_Nacist(V_Adresari(V_Adresari(slozka, Slozka_Knihoven), Jmeno));
}

void* Knihovna_Nactena(const std::string& Jmeno) {
  if (Jmeno.empty()) return nullptr;
  HMODULE h = nullptr;
  // A reference of its own, as LoadLibrary gives, so Knihovna_Uvolnit may release it.
  if (!GetModuleHandleExW(0, Siroka_Cesta(Jmeno).c_str(), &h)) return nullptr;
  return reinterpret_cast<void*>(h);
}

void* Knihovna_Symbol(void* Knihovna, const char* Jmeno) {
  if (Knihovna == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Knihovna), Jmeno));
}

void Knihovna_Uvolnit(void* Knihovna) {
  if (Knihovna != nullptr) FreeLibrary(static_cast<HMODULE>(Knihovna));
}

std::string Soubor_Knihovny(void* Knihovna) {
  if (Knihovna == nullptr) return {};
  std::wstring Cesta(512, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(Knihovna), Cesta.data(),
                                       static_cast<DWORD>(Cesta.size()));
    if (n == 0) return {};
    if (n < Cesta.size()) {
      Cesta.resize(n);
      break;
    }
    if (Cesta.size() >= 32768) return {};
    Cesta.resize(Cesta.size() * 2);
  }
  // The plain form: the client library joins its plugin names to the folder with '/',
  // which a "\\?\" path does not take.
  if (Cesta.rfind(L"\\\\?\\UNC\\", 0) == 0)
    Cesta = L"\\\\" + Cesta.substr(8);
  else if (Cesta.rfind(L"\\\\?\\", 0) == 0)
    Cesta.erase(0, 4);
  return Uzky_Text(Cesta);
}

bool Jmeno_Pro_Knihovnu(const std::string& Cesta, std::string& Jmeno) {
  Jmeno.clear();
  const std::wstring siroke = Siroky_Text(Cesta);
  if (siroke.empty()) return Cesta.empty();
  const int n = static_cast<int>(siroke.size());
  BOOL nahrada = FALSE;
  const int delka = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, siroke.data(), n, nullptr,
                                        0, nullptr, &nahrada);
  if (delka <= 0 || nahrada) return false;
  Jmeno.resize(static_cast<size_t>(delka));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, siroke.data(), n, Jmeno.data(), delka,
                      nullptr, &nahrada);
  return !nahrada;
}

}  // namespace platforma
