// A small Windows program the tests of the Windows platform start as a real second
// process. What it does is chosen by its first argument:
//   drzet NAME FILE          takes the single-instance name, writes "zabrano" or
//                            "obsazeno" to FILE, then waits to be ended (2 minutes)
//   okno CLASS TITLE FILE    takes nothing; shows no window of that class and caption,
//                            writes "pripraveno" to FILE, appends "WM_USER" to FILE
//                            for each WM_USER it receives (2 minutes)
//   displej                  makes one window and ends: run once before the suites, it
//                            has Wine's display side ready before tests race for it
//   displej drzet            keeps that window (hidden) until it is ended, so Wine's
//                            desktop process lives through the whole run
//   spat                     waits to be ended (2 minutes)
//   radek FILE               writes its command line (UTF-8) and the show-window
//                            request of its start (flags, value) to FILE
//   verze FILE               writes Kod_Verze_Windows() and Verze_Windows() to FILE
// Files are written whole through a temporary name, so a reader never sees half.

#include <windows.h>

#include <cstdio>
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
  MoveFileExW(docasny.c_str(), g_soubor.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string g_zaznam;

LRESULT CALLBACK Obsluha(HWND Okno, UINT Zprava, WPARAM w, LPARAM l) {
  if (Zprava == WM_USER) {
    g_zaznam += "WM_USER\n";
    Zapsat(g_zaznam);
    return 0;
  }
  return DefWindowProcW(Okno, Zprava, w, l);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring prikaz = argv[1];
  if (prikaz == L"spat") {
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
  g_soubor = argv[argc - 1];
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
    Zapsat(platforma::Utf8_Text(GetCommandLineW()) + "\n" +
           std::to_string(si.dwFlags & STARTF_USESHOWWINDOW) + " " +
           std::to_string(si.wShowWindow) + "\n");
    return 0;
  }
  if (prikaz == L"verze") {
    Zapsat(std::to_string(Kod_Verze_Windows()) + "\n" + Verze_Windows() + "\n");
    return 0;
  }
  return 2;
}
