#include "platform/Knihovna.h"

#include "platform/Pomocne_Windows.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"

namespace platforma {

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
  HMODULE h = LoadLibraryExW(jmeno.c_str(), nullptr, hledat);
  if (rezim) SetThreadErrorMode(puvodni, nullptr);
  return reinterpret_cast<void*>(h);
}

void* Knihovna_Programu(const std::string& Jmeno) {
  if (Jmeno.empty()) return nullptr;
  if (Jmeno.find_first_of("\\/:") != std::string::npos) return Knihovna_Nacist(Jmeno);
  // The folder of the running program file itself, even where a caller has set another
  // folder as the program's.
  const std::string slozka = Adresar_Souboru(Cesta_Spustitelneho_Souboru());
  if (slozka.empty()) return nullptr;
  for (const std::string& cesta :
       {V_Adresari(V_Adresari(slozka, Slozka_Knihoven), Jmeno), V_Adresari(slozka, Jmeno)})
    if (void* h = Knihovna_Nacist(cesta)) return h;
  return nullptr;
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
