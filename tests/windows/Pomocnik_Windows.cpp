// A small Windows program the tests of the Windows platform start as a real second
// process. What it does is chosen by its first argument:
//   drzet NAME FILE          takes the single-instance name, writes "zabrano" or
//                            "obsazeno" to FILE, then waits to be ended (2 minutes)
//   okno CLASS TITLE FILE    takes nothing; shows no window of that class and caption,
//                            writes "pripraveno" to FILE, appends "WM_USER" to FILE
//                            for each WM_USER and "POZADAVEK" for each request of
//                            another copy (the registered message) it receives (2 minutes)
//   displej                  makes one window and ends: run once before the suites, it
//                            has Wine's display side ready before tests race for it
//   displej drzet            keeps that window (hidden) until it is ended, so Wine's
//                            desktop process lives through the whole run
//   spat                     waits to be ended (2 minutes)
//   zamknout FILE            lets nobody open it but to wait for its end (as a service's
//                            or another session's process refuses a normal user), then
//                            writes "zamceno" to FILE and waits to be ended (2 minutes)
//   radek FILE               writes its command line (UTF-8), the show-window request of
//                            its start (flags, value), its current folder and whether
//                            it runs in a job object (1/0) to FILE, a line each
//   spustit PROGRAM SLOZKA FILE
//                            starts PROGRAM with "radek FILE" in the folder SLOZKA as the
//                            watchdog starts a backup (Spustit_Program), waits for it
//                            to write FILE, and ends
//   verze FILE               writes Kod_Verze_Windows() and Verze_Windows() to FILE
//   vypsat TEXT              writes TEXT (UTF-8) to its standard output as the admin
//                            tool writes its lines
//   konzole TEXT FILE        the same on a console of its own, then writes what the
//                            console shows in its first line (UTF-8) to FILE
// Copied under the name mysqld.exe it is the stand-in of a local database server instead:
// whatever its arguments, it appends its command line (UTF-8) and a line end to
// prikaz.txt beside itself and ends.
// Files are written whole through a temporary name, so a reader never sees half.

#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/Platforma.h"
#include "platform/Pomocne_Windows.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

std::wstring g_soubor;

void Zapsat(const std::string& Text) {
  const std::wstring docasny = g_soubor + L".tmp";
  FILE* f = _wfopen(docasny.c_str(), L"wb");
  if (!f) return;
  fwrite(Text.data(), 1, Text.size(), f);
  fclose(f);
  // A reader that has the file open for a moment keeps it from being replaced: asked again.
  for (int pokus = 0; pokus < 100 && !MoveFileExW(docasny.c_str(), g_soubor.c_str(), MOVEFILE_REPLACE_EXISTING);
       ++pokus)
    Sleep(20);
}

std::string g_zaznam;

LRESULT CALLBACK Obsluha(HWND Okno, UINT Zprava, WPARAM w, LPARAM l) {
  static const UINT pozadavek =
      RegisterWindowMessageW(platforma::Siroky_Text(platforma::Zprava_Pozadavku_Okna).c_str());
  if (Zprava == WM_USER || Zprava == pozadavek) {
    g_zaznam += Zprava == WM_USER ? "WM_USER\n" : "POZADAVEK\n";
    Zapsat(g_zaznam);
    return 0;
  }
  return DefWindowProcW(Okno, Zprava, w, l);
}

// The database server's stand-in.
std::wstring Slozka_Programu() {
  std::wstring cesta(32768, L'\0');
  cesta.resize(GetModuleFileNameW(nullptr, cesta.data(), static_cast<DWORD>(cesta.size())));
  return cesta.substr(0, cesta.find_last_of(L'\\'));
}

void Pripsat_Prikaz(const std::string& Radek) {
  g_soubor = Slozka_Programu() + L"\\prikaz.txt";
  std::string obsah;
  if (FILE* f = _wfopen(g_soubor.c_str(), L"rb")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) obsah.append(buf, n);
    fclose(f);
  }
  Zapsat(obsah + Radek + "\n");
}

// From now on anyone may only wait for this process's end: it cannot be opened to be
// queried, read or ended.
bool Zamknout_Se() {
  EXPLICIT_ACCESS_W pristup{};
  pristup.grfAccessPermissions = SYNCHRONIZE;
  pristup.grfAccessMode = SET_ACCESS;
  pristup.grfInheritance = NO_INHERITANCE;
  BYTE kazdy[SECURITY_MAX_SID_SIZE];
  DWORD velikost = sizeof kazdy;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, kazdy, &velikost)) return false;
  pristup.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  pristup.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  pristup.Trustee.ptstrName = reinterpret_cast<wchar_t*>(kazdy);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &pristup, nullptr, &acl) != ERROR_SUCCESS) return false;
  const bool ok = SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
  LocalFree(acl);
  return ok;
}

int Server() {
  Pripsat_Prikaz(platforma::Utf8_Text(GetCommandLineW()));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  {
    std::wstring jmeno(32768, L'\0');
    jmeno.resize(GetModuleFileNameW(nullptr, jmeno.data(), static_cast<DWORD>(jmeno.size())));
    jmeno.erase(0, jmeno.find_last_of(L'\\') + 1);
    CharLowerBuffW(jmeno.data(), static_cast<DWORD>(jmeno.size()));
    if (jmeno == L"mysqld.exe") return Server();
  }
  if (argc < 2) return 2;
  const std::wstring prikaz = argv[1];
  if (prikaz == L"spat") {
    Sleep(120000);
    return 0;
  }
  if (prikaz == L"prostredi" && (argc == 3 || argc == 4)) {
    // An event's command: the event's variables (UTF-8) and this process's id, then,
    // with "spat", a command that hangs.
    std::string radek;
    for (const wchar_t* n : {L"TRIVASTO_UDALOST", L"TRIVASTO_ZALOHA", L"TRIVASTO_POCITAC", L"TRIVASTO_TEXT"}) {
      const wchar_t* h = _wgetenv(n);
      radek += (h ? platforma::Utf8_Text(h, wcslen(h)) : std::string("-")) + "|";
    }
    radek += std::to_string(GetCurrentProcessId());
    const std::wstring docasny = std::wstring(argv[2]) + L".tmp";
    if (FILE* f = _wfopen(docasny.c_str(), L"wb")) {
      std::fwrite(radek.data(), 1, radek.size(), f);
      std::fclose(f);
      MoveFileExW(docasny.c_str(), argv[2], MOVEFILE_REPLACE_EXISTING);
    }
    if (argc == 4) Sleep(120000);
    return 0;
  }
  if (prikaz == L"zamknout" && argc == 3) {
    if (!Zamknout_Se()) return 3;
    g_soubor = argv[2];
    Zapsat("zamceno");
    Sleep(120000);
    return 0;
  }
  if (prikaz == L"displej") {
    const HWND okno = CreateWindowExW(0, L"STATIC", L"trivasto", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!okno) return 4;
    if (argc == 3 && std::wstring(argv[2]) == L"drzet") {
      MSG zprava;
      while (GetMessageW(&zprava, nullptr, 0, 0) > 0) DispatchMessageW(&zprava);
      return 0;
    }
    const bool nalezeno = FindWindowW(L"STATIC", L"trivasto") == okno;
    DestroyWindow(okno);
    return nalezeno ? 0 : 5;
  }
  if (argc < 3) return 2;
  if (prikaz == L"vypsat" && argc == 3) {
    platforma::Zapsat_Na_Vystup(1, platforma::Utf8_Text(argv[2]));
    std::fflush(stdout);
    return 0;
  }
  g_soubor = argv[argc - 1];
  if (prikaz == L"konzole" && argc == 4) {
    FreeConsole();
    if (!AllocConsole() || _wfreopen(L"CONOUT$", L"w", stdout) == nullptr) return 3;
    platforma::Zapsat_Na_Vystup(1, platforma::Utf8_Text(argv[2]));
    std::fflush(stdout);
    const HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) return 4;
    std::wstring radek(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD precteno = 0;
    if (!ReadConsoleOutputCharacterW(h, radek.data(), static_cast<DWORD>(radek.size()), COORD{0, 0},
                                     &precteno))
      return 5;
    radek.resize(precteno);
    while (!radek.empty() && radek.back() == L' ') radek.pop_back();
    Zapsat(platforma::Utf8_Text(radek));
    return 0;
  }
  if (prikaz == L"drzet" && argc == 4) {
    const auto v = platforma::Zabrat_Instanci(platforma::Uzky_Text(argv[2]));
    Zapsat(v == platforma::Vysledek_Zabrani::Zabrano ? "zabrano" : "obsazeno");
    Sleep(120000);
    return 0;
  }
  if (prikaz == L"okno" && argc == 5) {
    WNDCLASSW trida{};
    trida.lpfnWndProc = Obsluha;
    trida.hInstance = GetModuleHandleW(nullptr);
    trida.lpszClassName = argv[2];
    if (!RegisterClassW(&trida)) return 3;
    // Created hidden, as the watchdog's window of a local job is.
    const HWND okno = CreateWindowExW(0, argv[2], argv[3], WS_OVERLAPPEDWINDOW, 0, 0, 200, 50,
                                      nullptr, nullptr, trida.hInstance, nullptr);
    if (!okno) return 4;
    g_zaznam = "pripraveno\n";
    Zapsat(g_zaznam);
    SetTimer(okno, 1, 120000, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      if (m.message == WM_TIMER) break;
      DispatchMessageW(&m);
    }
    return 0;
  }
  if (prikaz == L"radek") {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    wchar_t slozka[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, slozka);
    BOOL v_uloze = FALSE;
    IsProcessInJob(GetCurrentProcess(), nullptr, &v_uloze);
    Zapsat(platforma::Utf8_Text(GetCommandLineW()) + "\n" +
           std::to_string(si.dwFlags & STARTF_USESHOWWINDOW) + " " +
           std::to_string(si.wShowWindow) + "\n" + platforma::Utf8_Text(slozka, n) + "\n" +
           (v_uloze ? "1" : "0") + "\n");
    return 0;
  }
  if (prikaz == L"spustit" && argc == 5) {
    int64_t pid = 0;
    if (!Spustit_Program(platforma::Uzky_Text(argv[2]),
                         "radek \"" + platforma::Uzky_Text(argv[4]) + "\"", false, pid, nullptr,
                         platforma::Uzky_Text(argv[3])))
      return 3;
    for (int i = 0; i < 600 && GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return 0;
  }
  if (prikaz == L"verze") {
    Zapsat(std::to_string(Kod_Verze_Windows()) + "\n" + Verze_Windows() + "\n");
    return 0;
  }
  return 2;
}
