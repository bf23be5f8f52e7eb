// The window system through Win32: one thread, its message queue, window-message timers.

#include "ui/Aplikace.h"

#include <vector>

#include "ui/Okno_Win32.h"

#include "platform/Pomocne_Windows.h"

using namespace okno_win32;

namespace {

// Raised and lowered by the constructor and destructor of TAplikace. Okna_K_Dispozici reads it,
// and Argumenty_Aplikace gives an empty list while it is 0.
int Pocet_Aplikaci = 0;
int Kurzor = Bez_Kurzoru_Aplikace;
std::string Nazev;  // UTF-8; empty: the program file's name

}  // namespace

struct TAplikace::TData {};

// The common controls are readied by the windows that hold controls (Pripravit_Ovladace),
// so a program that shows none never loads their library.
TAplikace::TAplikace(int&, char**) : Data_(std::make_unique<TData>()) { ++Pocet_Aplikaci; }

TAplikace::~TAplikace() { --Pocet_Aplikaci; }

int TAplikace::Smycka() {
  MSG m;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so the test has to be > 0: a plain truth
  // test would go on looping after an error.
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return m.message == WM_QUIT ? static_cast<int>(m.wParam) : 0;
}

bool Okna_K_Dispozici() { return Pocet_Aplikaci > 0; }

bool Bez_Obrazovky() { return false; }

void Zpracovat_Zpravy() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken WM_QUIT off the queue, so it is posted again with the same exit
    // code; without that Smycka would never see it. The return matters as well: going on would
    // fetch the reposted message again and again.
    if (m.message == WM_QUIT) {
      // The loop that runs the program is the one to end.
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void Ukoncit_Smycku() { PostQuitMessage(0); }

TObdelnik Obrazovka() {
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

TObdelnik Pracovni_Plocha() {
  RECT r{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return Obrazovka();
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TObdelnik Pracovni_Plocha_Okna(const TObdelnik& Okno) {
  const RECT r{Okno.X, Okno.Y, Okno.X + Okno.Sirka, Okno.Y + Okno.Vyska};
  MONITORINFO m{};
  // GetMonitorInfoW fails unless cbSize is filled in before the call.
  m.cbSize = sizeof m;
  const HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &m)) return Pracovni_Plocha();
  // The coordinates are those of the whole desktop, so X and Y need not be 0: a work area from
  // 1920 to 3840 gives X 1920 and Sirka 1920.
  return {m.rcWork.left, m.rcWork.top, m.rcWork.right - m.rcWork.left, m.rcWork.bottom - m.rcWork.top};
}

TBod Pozice_Mysi() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

std::vector<std::string> Argumenty_Aplikace() {
  std::vector<std::string> Vysledek;
  if (!Okna_K_Dispozici()) return Vysledek;
  for (const std::wstring& w : platforma::Slova_Prikazoveho_Radku(GetCommandLineW()))
    Vysledek.push_back(Na_Utf8(w));
  return Vysledek;
}

std::string Nazev_Aplikace() {
  if (!Nazev.empty()) return Nazev;
  // As Qt names a program: its file name without folder and extension.
  std::wstring Cesta(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, Cesta.data(), static_cast<DWORD>(Cesta.size()));
  // n is the length without the terminating zero, so this cuts off the unused rest of the buffer;
  // a failed call gives 0 and thus an empty name.
  Cesta.resize(n);
  const size_t Lomitko = Cesta.find_last_of(L"\\/");
  if (Lomitko != std::wstring::npos) Cesta.erase(0, Lomitko + 1);
  // The folder has to be gone by now, or a dot in its name would cut the path. The first dot
  // counts, not the last: D:\v1.2\kasa.cz.exe gives kasa.
  const size_t Tecka = Cesta.find(L'.');
  if (Tecka != std::wstring::npos) Cesta.erase(Tecka);
  return Na_Utf8(Cesta);
}

void Nastavit_Nazev_Aplikace(const std::string& Novy) { Nazev = Novy; }

int Kurzor_Aplikace() { return Kurzor; }

void Nastavit_Kurzor_Aplikace(int Novy) {
  Kurzor = Novy;
  // Only the remembered value changes here; the cursor on the screen stays until something sets it
  // again.
  if (Novy == Bez_Kurzoru_Aplikace) return;
  SetCursor(LoadCursorW(nullptr, Novy == Kurzor_Prace ? Kurzor_Prace_W : Kurzor_Sipka_W));
}

namespace {

// Disables the thread's top-level windows and remembers just those it disabled itself. A window
// that was disabled before, for instance by an outer object of this class, is left out and so
// stays disabled when this one goes.
class TZakazana_Okna_Win32 : public TZakazana_Okna {
 public:
  explicit TZakazana_Okna_Win32(HWND Krome) : Krome_(Krome) {
    EnumThreadWindows(GetCurrentThreadId(), &TZakazana_Okna_Win32::Zakazat,
                      reinterpret_cast<LPARAM>(this));
  }
  ~TZakazana_Okna_Win32() override {
    // A window may have been destroyed in the meantime, so its handle is checked first.
    for (HWND h : Okna_)
      if (IsWindow(h)) EnableWindow(h, TRUE);
  }

 private:
  static BOOL CALLBACK Zakazat(HWND h, LPARAM l) {
    auto* Ja = reinterpret_cast<TZakazana_Okna_Win32*>(l);
    if (h != Ja->Krome_ && IsWindowVisible(h) && IsWindowEnabled(h)) {
      EnableWindow(h, FALSE);
      Ja->Okna_.push_back(h);
    }
    // TRUE keeps the enumeration going; FALSE would end it at this window.
    return TRUE;
  }

  HWND Krome_;
  std::vector<HWND> Okna_;
};

}  // namespace

std::unique_ptr<TZakazana_Okna> Zakazat_Okna(const TOkno* Krome) {
  return std::make_unique<TZakazana_Okna_Win32>(Hwnd_Okna(Krome));
}
