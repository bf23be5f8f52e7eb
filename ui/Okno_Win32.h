#pragma once
// What the Win32 drawings of the program's windows share: texts at the border, fonts,
// and a window whose messages go to one virtual function.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "ui/Okno.h"

namespace okno_win32 {

// cp1250 and UTF-8 inside, UTF-16 at the border.
std::wstring Z_Cp1250(const std::string& Text);
std::wstring Z_Utf8(const std::string& Text);
std::string Na_Cp1250(const std::wstring& Text);
std::string Na_Utf8(const std::wstring& Text);

// The system's cursors and icons as UTF-16 resource names, whether or not UNICODE is set.
inline const LPCWSTR Kurzor_Sipka_W = MAKEINTRESOURCEW(32512);       // IDC_ARROW
inline const LPCWSTR Kurzor_Prace_W = MAKEINTRESOURCEW(32650);       // IDC_APPSTARTING
inline const LPCWSTR Ikona_Aplikace_W = MAKEINTRESOURCEW(32512);     // IDI_APPLICATION
inline const LPCWSTR Ikona_Chyba_W = MAKEINTRESOURCEW(32513);        // IDI_ERROR
inline const LPCWSTR Ikona_Otazka_W = MAKEINTRESOURCEW(32514);       // IDI_QUESTION
inline const LPCWSTR Ikona_Varovani_W = MAKEINTRESOURCEW(32515);     // IDI_WARNING
inline const LPCWSTR Ikona_Informace_W = MAKEINTRESOURCEW(32516);    // IDI_INFORMATION

inline COLORREF Na_Win32(const TBarva& b) { return RGB(b.R, b.G, b.B); }

// The DPI a window is drawn at (96 is 100 %, 192 is 200 %): its monitor's where Windows
// tells it (10 1607 on, per-monitor aware), else the system's. nullptr: the system's, for
// a window about to be made on the primary monitor.
int Dpi_Okna(HWND Okno);

// The layouts work in pixels at 96 DPI; a window at another DPI scales them at the
// border, both ways. Measured sizes come back rounded up, so what was measured fits.
struct TMeritko {
  int Dpi = 96;
  int Na_Body(int v) const { return MulDiv(v, Dpi, 96); }
  int Z_Bodu(int v) const { return MulDiv(v, 96, Dpi); }
  int Z_Bodu_Nahoru(int v) const { return (v * 96 + Dpi - 1) / Dpi; }
  TObdelnik Na_Body(const TObdelnik& r) const {
    return {Na_Body(r.X), Na_Body(r.Y), Na_Body(r.Sirka), Na_Body(r.Vyska)};
  }
  TObdelnik Z_Bodu(const TObdelnik& r) const {
    return {Z_Bodu(r.X), Z_Bodu(r.Y), Z_Bodu(r.Sirka), Z_Bodu(r.Vyska)};
  }
};

// A font by name, height in pixels at 96 DPI (or points when Body is true) and weight,
// for a window drawn at Dpi. The caller deletes it.
HFONT Pismo(const char* Nazev, int Velikost, bool Body, bool Tucne, int Dpi);
// The font of message boxes and buttons at Dpi; kept for the life of the process.
HFONT Pismo_Zprav(int Dpi);
// Width and height of Text (UTF-16) drawn in that font on one line.
SIZE Rozmer_Textu(HFONT Pismo, const std::wstring& Text);

// Readies the common controls (buttons and texts in the look of the running Windows,
// progress bars) before a window makes its first control; once per process. Their
// library is loaded here, not at start, so a program that never shows a control (the
// watchdog between checks) never holds it.
void Pripravit_Ovladace();

// The size of the frame for a client area of that size.
SIZE Rozmer_S_Ramem(DWORD Styl, DWORD Styl_Ex, int Sirka, int Vyska);

// A window of the program: created with a class of its own name, its messages given to
// Zprava; DefWindowProc for what that leaves.
class TZaklad_Win32 {
 public:
  TZaklad_Win32() = default;
  TZaklad_Win32(const TZaklad_Win32&) = delete;
  TZaklad_Win32& operator=(const TZaklad_Win32&) = delete;
  virtual ~TZaklad_Win32();
  HWND Hwnd() const { return Hwnd_; }

  std::string Titulek_Okna() const;                        // cp1250
  void Nastavit_Titulek_Okna(const std::string& Titulek);  // cp1250
  TBod Pozice_Okna() const;
  TObdelnik Ramec_Okna() const;
  void Prekreslit_Okno();

 protected:
  // The client area at Misto on the screen. False when the window could not be made.
  bool Vytvorit(const wchar_t* Trida, DWORD Styl, DWORD Styl_Ex, const TObdelnik& Misto,
                const std::wstring& Titulek, HBRUSH Pozadi);
  virtual LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l);
  LRESULT Vychozi(UINT Zprava, WPARAM w, LPARAM l) { return DefWindowProcW(Hwnd_, Zprava, w, l); }

  HWND Hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK Procedura(HWND h, UINT Zprava, WPARAM w, LPARAM l);
};

// A window that is a TOkno (Rozhrani derives from TOkno).
template <class Rozhrani>
class TOkno_Win32 : public Rozhrani, public TZaklad_Win32 {
 public:
  std::string Titulek() const override { return Titulek_Okna(); }
  void Nastavit_Titulek(const std::string& T) override { Nastavit_Titulek_Okna(T); }
  TBod Pozice() const override { return Pozice_Okna(); }
  void Presunout(int X, int Y) override {
    SetWindowPos(Hwnd_, nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  TObdelnik Ramec() const override { return Ramec_Okna(); }
  bool Je_Videt() const override { return IsWindowVisible(Hwnd_) != FALSE; }
  void Zobrazit() override { ShowWindow(Hwnd_, SW_SHOW); }
  void Skryt() override { ShowWindow(Hwnd_, SW_HIDE); }
  void Prekreslit() override { Prekreslit_Okno(); }
};

// The window of a TOkno drawn by Win32, or none.
HWND Hwnd_Okna(const TOkno* Okno);

}  // namespace okno_win32
