/*
 * Joins the Win32 API to the program's window classes: text conversion, DPI, fonts, common
 * controls, and a base that turns window messages into virtual calls. Vytvorit passes the object
 * to CreateWindowExW, Procedura keeps that pointer in the window's user data, and later messages
 * find the object there and go to Zprava. The link is cut from whichever side ends first, the
 * object or the window. DPI lookups, message fonts and the control library are held in function
 * statics for the life of the process.
 */
#include "ui/Okno_Win32.h"

#include <commctrl.h>

#include <vector>

namespace okno_win32 {

namespace {

std::wstring Na_Wide(UINT Stranka, const std::string& Text) {
  // The API treats a length of 0 as an error, so empty text never reaches it.
  if (Text.empty()) return {};
  // The first call only measures. The length is explicit, so no terminator is counted; a failure
  // gives n = 0 and an empty result.
  const int n = MultiByteToWideChar(Stranka, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(Stranka, 0, Text.data(), static_cast<int>(Text.size()), w.data(), n);
  return w;
}

std::string Z_Wide(UINT Stranka, const std::wstring& Text) {
  if (Text.empty()) return {};
  // The last two arguments must stay null: WideCharToMultiByte rejects them for UTF-8. In cp1250 a
  // character without an equivalent is replaced, so that direction can lose text.
  const int n = WideCharToMultiByte(Stranka, 0, Text.data(), static_cast<int>(Text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string t(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(Stranka, 0, Text.data(), static_cast<int>(Text.size()), t.data(), n, nullptr,
                      nullptr);
  return t;
}

}  // namespace

std::wstring Z_Cp1250(const std::string& Text) { return Na_Wide(1250, Text); }
std::wstring Z_Utf8(const std::string& Text) { return Na_Wide(CP_UTF8, Text); }
std::string Na_Cp1250(const std::wstring& Text) { return Z_Wide(1250, Text); }
std::string Na_Utf8(const std::wstring& Text) { return Z_Wide(CP_UTF8, Text); }

int Dpi_Okna(HWND Okno) {
  // Looked up: Windows 7 and 8 have neither.
  using Dpi_Pro_Okno = UINT(WINAPI*)(HWND);
  using Dpi_Systemu = UINT(WINAPI*)();
  static const HMODULE User32 = GetModuleHandleW(L"user32.dll");
  static const auto Pro_Okno =
      reinterpret_cast<Dpi_Pro_Okno>(reinterpret_cast<void*>(GetProcAddress(User32, "GetDpiForWindow")));
  static const auto Systemu =
      reinterpret_cast<Dpi_Systemu>(reinterpret_cast<void*>(GetProcAddress(User32, "GetDpiForSystem")));
  // 0 means "not known yet": each source is asked only when the one before it gave nothing.
  UINT Dpi = 0;
  if (Okno != nullptr && Pro_Okno != nullptr) Dpi = Pro_Okno(Okno);
  if (Dpi == 0 && Systemu != nullptr) Dpi = Systemu();
  if (Dpi == 0) {
    HDC dc = GetDC(nullptr);
    Dpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  }
  // Never 0, because TMeritko divides by it.
  return Dpi > 0 ? static_cast<int>(Dpi) : 96;
}

HFONT Pismo(const char* Nazev, int Velikost, bool Body, bool Tucne, int Dpi) {
  // Negative asks for the height of the characters, not of the whole cell. At 144 DPI, 9 points
  // give -(9 * 144 / 72) = -18, and so do 12 pixels: -(12 * 144 / 96).
  const int Vyska = -MulDiv(Velikost, Dpi, Body ? 72 : 96);
  return CreateFontW(Vyska, 0, 0, 0, Tucne ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, Z_Utf8(Nazev).c_str());
}

HFONT Pismo_Zprav(int Dpi) {
  // The system's message font is given at the system's DPI; a window on a monitor of
  // another DPI gets it scaled. One font per DPI seen, never deleted.
  static std::vector<std::pair<int, HFONT>> Pisma;
  for (const auto& [d, f] : Pisma)
    if (d == Dpi) return f;
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof(m);
  HFONT f = nullptr;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
    // The sign survives the scaling: -12 at a system DPI of 96 becomes -18 for 144.
    m.lfMessageFont.lfHeight = MulDiv(m.lfMessageFont.lfHeight, Dpi, Dpi_Okna(nullptr));
    f = CreateFontIndirectW(&m.lfMessageFont);
  }
  // The stock font is not remembered, so the next call tries the system's font again.
  if (f == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  Pisma.emplace_back(Dpi, f);
  return f;
}

SIZE Rozmer_Textu(HFONT Pismo, const std::wstring& Text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ Puvodni = SelectObject(dc, Pismo);
  SIZE s{0, 0};
  GetTextExtentPoint32W(dc, Text.c_str(), static_cast<int>(Text.size()), &s);
  // The DC gets its own font back first; a font still selected could not be deleted by its owner.
  SelectObject(dc, Puvodni);
  ReleaseDC(nullptr, dc);
  return s;
}

void Pripravit_Ovladace() {
  // The static's initialiser runs once, so a failure is remembered too and not tried again.
  static const bool Pripraveno = [] {
    // By its bare name, as an import would load it: the manifest's version 6 where the
    // program asks for it, from the program's or the system's folder.
    HMODULE Knihovna = LoadLibraryW(L"comctl32.dll");
    if (Knihovna == nullptr) return false;
    using TInit = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto Init = reinterpret_cast<TInit>(
        reinterpret_cast<void*>(GetProcAddress(Knihovna, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX Ovladace{sizeof(Ovladace), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    return Init != nullptr && Init(&Ovladace) != FALSE;
  }();
  (void)Pripraveno;
}

SIZE Rozmer_S_Ramem(DWORD Styl, DWORD Styl_Ex, int Sirka, int Vyska) {
  RECT r{0, 0, Sirka, Vyska};
  AdjustWindowRectEx(&r, Styl, FALSE, Styl_Ex);
  // The rectangle grows to the left and upwards as well, hence the differences: -3, -26, 203, 103
  // gives 206 by 129.
  return {r.right - r.left, r.bottom - r.top};
}

TZaklad_Win32::~TZaklad_Win32() {
  if (Hwnd_ != nullptr) {
    // DestroyWindow sends its last messages before it returns, when the derived part of the object
    // is already gone. With the pointer cleared, Procedura leaves them to DefWindowProcW.
    SetWindowLongPtrW(Hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(Hwnd_);
  }
}

bool TZaklad_Win32::Vytvorit(const wchar_t* Trida, DWORD Styl, DWORD Styl_Ex, const TObdelnik& Misto,
                             const std::wstring& Titulek, HBRUSH Pozadi) {
  HINSTANCE Modul = GetModuleHandleW(nullptr);
  WNDCLASSEXW Tr{};
  // A class is registered once per name, so Pozadi counts only for the first window of that Trida.
  if (!GetClassInfoExW(Modul, Trida, &Tr)) {
    Tr.cbSize = sizeof(Tr);
    Tr.lpfnWndProc = &TZaklad_Win32::Procedura;
    Tr.hInstance = Modul;
    Tr.hCursor = LoadCursorW(nullptr, Kurzor_Sipka_W);
    Tr.hbrBackground = Pozadi;
    Tr.hIcon = LoadIconW(nullptr, Ikona_Aplikace_W);
    Tr.lpszClassName = Trida;
    if (!RegisterClassExW(&Tr)) return false;
  }
  // The client area is placed; the frame goes around it.
  RECT r{Misto.X, Misto.Y, Misto.X + Misto.Sirka, Misto.Y + Misto.Vyska};
  AdjustWindowRectEx(&r, Styl, FALSE, Styl_Ex);
  // Messages sent during this call already reach Zprava; whatever an override reads must be set
  // before Vytvorit.
  Hwnd_ = CreateWindowExW(Styl_Ex, Trida, Titulek.c_str(), Styl, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, Modul, this);
  return Hwnd_ != nullptr;
}

LRESULT TZaklad_Win32::Zprava(UINT Zprava, WPARAM w, LPARAM l) { return Vychozi(Zprava, w, l); }

LRESULT CALLBACK TZaklad_Win32::Procedura(HWND h, UINT Zprava, WPARAM w, LPARAM l) {
  if (Zprava == WM_NCCREATE) {
    auto* Okno = static_cast<TZaklad_Win32*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    // Set here because CreateWindowExW has not returned yet, and Vychozi needs the handle for the
    // messages in between.
    Okno->Hwnd_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Okno));
  }
  auto* Okno = reinterpret_cast<TZaklad_Win32*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE, or after the link was cut.
  if (Okno == nullptr) return DefWindowProcW(h, Zprava, w, l);
  if (Zprava == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    // The destructor then won't destroy the window a second time. Zprava never sees this message.
    Okno->Hwnd_ = nullptr;
    return DefWindowProcW(h, Zprava, w, l);
  }
  return Okno->Zprava(Zprava, w, l);
}

std::string TZaklad_Win32::Titulek_Okna() const {
  const int n = GetWindowTextLengthW(Hwnd_);
  std::wstring t(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(Hwnd_, t.data(), n + 1);
  t.resize(static_cast<size_t>(n));
  return Na_Cp1250(t);
}

void TZaklad_Win32::Nastavit_Titulek_Okna(const std::string& Titulek) {
  SetWindowTextW(Hwnd_, Z_Cp1250(Titulek).c_str());
}

TBod TZaklad_Win32::Pozice_Okna() const {
  RECT r{};
  GetWindowRect(Hwnd_, &r);
  if (!IsIconic(Hwnd_) && !IsZoomed(Hwnd_)) return {r.left, r.top};
  // The normal placement is in workspace coordinates: relative to the work area of its
  // monitor, which a task bar at the left or top moves away from the monitor's corner.
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(Hwnd_, &p)) return {r.left, r.top};
  TBod bod{p.rcNormalPosition.left, p.rcNormalPosition.top};
  MONITORINFO m{};
  m.cbSize = sizeof m;
  const HMONITOR monitor = MonitorFromRect(&p.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
  // Tool windows are left out: their normal placement is already in screen coordinates.
  if (!(GetWindowLongW(Hwnd_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) && monitor != nullptr &&
      GetMonitorInfoW(monitor, &m)) {
    bod.X += m.rcWork.left - m.rcMonitor.left;
    // With a 48-pixel task bar at the top, a stored top of 100 is 148 on the screen.
    bod.Y += m.rcWork.top - m.rcMonitor.top;
  }
  return bod;
}

TObdelnik TZaklad_Win32::Ramec_Okna() const {
  RECT r{};
  // The rectangle of this moment: unlike Pozice_Okna, a minimised window gives its parked place.
  GetWindowRect(Hwnd_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TZaklad_Win32::Prekreslit_Okno() {
  RedrawWindow(Hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Painted now and on the screen now: callers go on working or sleeping. Wine puts a
  // window's painting on the screen when the thread looks at its queue; a look that takes
  // nothing out of it is enough.
  GdiFlush();
  MSG m;
  // Even so, messages sent from other threads are delivered here, so Zprava may run inside this
  // call.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
}

HWND Hwnd_Okna(const TOkno* Okno) {
  // A cast across to the other base of TOkno_Win32; a null Okno or a window of another toolkit
  // gives nullptr.
  const auto* w = dynamic_cast<const TZaklad_Win32*>(Okno);
  return w ? w->Hwnd() : nullptr;
}

}  // namespace okno_win32
