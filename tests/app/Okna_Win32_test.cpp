// The Win32 drawings of the program's windows, as real windows under a display (Wine
// with Xvfb on the build machine): colours read back from the screen, the message box's
// results, the SQL window's cancel question, the FTP window's gauge.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Trivasto_hlidac_f.h"
#include "sql/SQLUnit.h"
#include "sql/SQL_Okno.h"
#include "ui/Aplikace.h"
#include "ui/Casovac.h"
#include "ui/MessagesCZ.h"
#include "ui/Okno_Win32.h"
#include "update/FTP_Okno.h"
#include "update/Okno_Obrazku.h"
#include "util/Text.h"

#include <commctrl.h>

namespace {

using namespace std::chrono;
using okno_win32::Hwnd_Okna;

// The copy of this program that draws the windows at 200 % (see Meritko_Win32 below)
// declares itself DPI-aware as the programs' manifest does, before any window exists.
const bool Dite_Na_200 = [] {
  if (std::getenv("TRIVASTO_DPI_200") == nullptr) return false;
  using Nastavit_Kontext = BOOL(WINAPI*)(HANDLE);
  const auto Kontext = reinterpret_cast<Nastavit_Kontext>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else system-aware.
  if (Kontext == nullptr || !Kontext(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4))))
    SetProcessDPIAware();
  return true;
}();

class Aplikace_Prostredi : public testing::Environment {
 public:
  void SetUp() override {
    static int Argc = 1;
    static char Nazev[] = "test";
    static char* Argv[] = {Nazev, nullptr};
    static TAplikace Aplikace(Argc, Argv);
  }
};
const auto* const prostredi = testing::AddGlobalTestEnvironment(new Aplikace_Prostredi);

// Runs the message loop until Podminka holds or the time is up.
bool Dockat(const std::function<bool()>& Podminka, int ms = 10000) {
  const auto Konec = steady_clock::now() + milliseconds(ms);
  while (!Podminka()) {
    if (steady_clock::now() > Konec) return false;
    Zpracovat_Zpravy();
    Sleep(10);
  }
  return true;
}

// A point of the window's client area as the screen shows it.
COLORREF Bod(HWND Okno, int x, int y) {
  POINT p{x, y};
  ClientToScreen(Okno, &p);
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(nullptr, dc);
  return c;
}

// The window's client area as the screen shows it, read in one piece.
class Snimek {
 public:
  explicit Snimek(HWND Okno) {
    RECT r{};
    GetClientRect(Okno, &r);
    Sirka_ = r.right;
    Vyska_ = r.bottom;
    POINT p{0, 0};
    ClientToScreen(Okno, &p);
    HDC Obrazovka = GetDC(nullptr);
    HDC Pamet = CreateCompatibleDC(Obrazovka);
    HBITMAP Obraz = CreateCompatibleBitmap(Obrazovka, Sirka_, Vyska_);
    HGDIOBJ Puvodni = SelectObject(Pamet, Obraz);
    BitBlt(Pamet, 0, 0, Sirka_, Vyska_, Obrazovka, p.x, p.y, SRCCOPY);
    SelectObject(Pamet, Puvodni);
    BITMAPINFO Info{};
    Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Sirka_, -Vyska_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Body_.resize(static_cast<size_t>(Sirka_) * Vyska_);
    GetDIBits(Pamet, Obraz, 0, Vyska_, Body_.data(), &Info, DIB_RGB_COLORS);
    DeleteObject(Obraz);
    DeleteDC(Pamet);
    ReleaseDC(nullptr, Obrazovka);
  }
  COLORREF operator()(int x, int y) const {
    const uint32_t b = Body_[static_cast<size_t>(y) * Sirka_ + x];
    return RGB((b >> 16) & 0xff, (b >> 8) & 0xff, b & 0xff);
  }

 private:
  int Sirka_ = 0, Vyska_ = 0;
  std::vector<uint32_t> Body_;
};

RECT Klient(HWND Okno) {
  RECT r{};
  GetClientRect(Okno, &r);
  return r;
}

// A child's rectangle in its parent's client coordinates.
RECT V_Rodici(HWND Dite) {
  RECT r{};
  GetWindowRect(Dite, &r);
  MapWindowPoints(nullptr, GetParent(Dite), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::wstring Titulek(HWND Okno) {
  wchar_t t[256] = {};
  GetWindowTextW(Okno, t, 256);
  return t;
}

struct TUdalosti : TForm1_Udalosti {
  int Aktivace = 0;
  int Zavreni = 0;
  std::vector<std::string> Tridy;
  void FormActivate() override { ++Aktivace; }
  void FormClose() override { ++Zavreni; }
  void Obslouzit_Instanci(const std::string& Trida, const std::string&) override {
    Tridy.push_back(Trida);
  }
};

TEST(Form1_Win32, StripColoursAndTheWhiteStatusLineAreOnTheScreen) {
  TUdalosti u;
  std::unique_ptr<TForm1_Okno> okno = Nakreslit_Form1(u);
  HWND h = Hwnd_Okna(okno.get());
  ASSERT_NE(h, nullptr);
  wchar_t trida[64] = {};
  GetClassNameW(h, trida, 64);
  EXPECT_STREQ(trida, L"TForm1");  // what another copy looks for
  EXPECT_EQ(Titulek(h), L"Trivasto: hlídač");
  const RECT k = Klient(h);
  EXPECT_EQ(k.right, 500);
  EXPECT_EQ(k.bottom, 40);
  POINT p{0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, 192);
  EXPECT_EQ(p.y, 142);

  okno->Zobrazit();
  // The first show counts as an activation.
  ASSERT_TRUE(Dockat([&] { return u.Aktivace > 0; }));

  for (const TBarva& b : {form1::Seda, form1::Zelena, form1::Cervena, form1::Seda}) {
    okno->Nastavit_Barvu(b);
    const int Sirka = okno->Nastavit_Stav(CZ("Kontroluji záložní aplikaci... OK..."));
    ASSERT_GT(Sirka, 20);
    okno->Umistit_Stav((500 - Sirka) / 2, 13);
    okno->Prekreslit();
    // What the screen holds now, before the loop gets a chance to paint.
    EXPECT_EQ(Bod(h, 2, 2), RGB(b.R, b.G, b.B));
    const Snimek s(h);
    EXPECT_EQ(s(497, 37), RGB(b.R, b.G, b.B));
    // The white ink stands in the middle of the strip.
    int levo = 500, pravo = -1;
    for (int y = 10; y < 32; ++y)
      for (int x = 0; x < 500; ++x)
        if (s(x, y) == RGB(255, 255, 255)) {
          levo = std::min(levo, x);
          pravo = std::max(pravo, x);
        }
    ASSERT_GE(pravo, 0) << "no text drawn";
    EXPECT_NEAR((levo + pravo) / 2.0, 250.0, 3.0);
  }

  // Another copy's request (the registered message, and WM_USER of the family's older
  // copies) and the close reach the handlers; the close ends the loop.
  SendMessageW(h, RegisterWindowMessageW(L"Trivasto.Pozadavek_Okna"), 0, 0);
  SendMessageW(h, WM_USER, 0, 0);
  EXPECT_EQ(u.Tridy, (std::vector<std::string>{"TForm1", "TForm1"}));
  okno->Zavrit();
  EXPECT_EQ(u.Zavreni, 1);
  EXPECT_FALSE(okno->Je_Videt());
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// What is saved at the end is where the window stands when shown normally: Windows parks
// a minimised window at -32000, and a maximised one covers the screen.
TEST(Form1_Win32, MinimisedOrMaximisedWindowGivesItsNormalPosition) {
  TUdalosti u;
  std::unique_ptr<TForm1_Okno> okno = Nakreslit_Form1(u);
  HWND h = Hwnd_Okna(okno.get());
  ASSERT_NE(h, nullptr);
  okno->Zobrazit();
  okno->Presunout(300, 200);
  ASSERT_TRUE(Dockat([&] { return okno->Pozice() == TBod{300, 200}; }));
  for (const int Stav : {SW_MINIMIZE, SW_MAXIMIZE}) {
    ShowWindow(h, Stav);
    ASSERT_TRUE(Dockat([&] { return Stav == SW_MINIMIZE ? IsIconic(h) != FALSE : IsZoomed(h) != FALSE; }))
        << Stav;
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(okno->Pozice(), (TBod{300, 200})) << Stav << ": the window stands at " << r.left << ", " << r.top;
    ShowWindow(h, SW_RESTORE);
    ASSERT_TRUE(Dockat([&] { return !IsIconic(h) && !IsZoomed(h); }));
  }
  // A position on no monitor (one saved as -32000, or on a monitor taken away) belongs to
  // the nearest monitor's work area; here there is one.
  EXPECT_EQ(Pracovni_Plocha_Okna({-32000, -32000, 500, 40}), Pracovni_Plocha());
  EXPECT_EQ(Pracovni_Plocha_Okna({100, 100, 500, 40}), Pracovni_Plocha());
}

// Acts on the open message box once the box's loop runs.
class Na_Dialogu {
 public:
  explicit Na_Dialogu(std::function<void(HWND)> Krok) : Casovac_(100) {
    Casovac_.Pri_Tiku = [this, Krok] {
      HWND d = FindWindowW(L"TMessageForm", nullptr);
      if (d == nullptr || !IsWindowVisible(d)) return;
      Casovac_.Zastavit();
      Krok(d);
    };
    Casovac_.Spustit();
  }

 private:
  TCasovac Casovac_;
};

void Stisknout(HWND Dialog, int Tlacitko) {
  PostMessageW(GetDlgItem(Dialog, 100 + Tlacitko), BM_CLICK, 0, 0);
}

void Klavesa(HWND Dialog, WPARAM Klavesa) {
  HWND cil = GetFocus() != nullptr ? GetFocus() : Dialog;
  PostMessageW(cil, WM_KEYDOWN, Klavesa, 1);
  PostMessageW(cil, WM_KEYUP, Klavesa, 0xC0000001);
}

TEST(Casovac_Win32, FirstTickAfterItsOwnDelayThenEveryInterval) {
  TCasovac Casovac(200);
  const auto Start = steady_clock::now();
  std::vector<int64_t> Tiky;
  Casovac.Pri_Tiku = [&] {
    Tiky.push_back(duration_cast<milliseconds>(steady_clock::now() - Start).count());
  };
  Casovac.Spustit_Po(700);
  // The thread's timer messages, as the program's message loop takes them.
  while (Tiky.size() < 3 && steady_clock::now() - Start < seconds(5)) {
    MSG Zprava;
    while (PeekMessageW(&Zprava, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Zprava);
    Sleep(5);
  }
  Casovac.Zastavit();
  ASSERT_EQ(Tiky.size(), 3u);
  EXPECT_EQ(Casovac.Interval(), 200);
  EXPECT_GE(Tiky[0], 690);  // the system's timer may round the delay to its tick
  EXPECT_LT(Tiky[1] - Tiky[0], 600);
  EXPECT_GE(Tiky[1] - Tiky[0], 190);
  EXPECT_GE(Tiky[2] - Tiky[1], 190);
}

TEST(MessageDlgCZ_Win32, WaitingTimeClosesTheBoxWithTheGivenResult) {
  const auto Zacatek = steady_clock::now();
  EXPECT_EQ(MessageDlgCZ(CZ("Řídící databázi \"x\" se nepodařilo otevřít..."), Zprava_Chyba,
                         Tlacitko_OK, Vysledek_Ano, 2, 0),
            Vysledek_Ano);
  EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - Zacatek).count(), 1900);
  EXPECT_EQ(FindWindowW(L"TMessageForm", nullptr), nullptr);
}

TEST(MessageDlgCZ_Win32, LayoutTitleAndButtons) {
  std::wstring titulek;
  RECT klient{};
  std::vector<LONG> leve;
  Na_Dialogu n([&](HWND d) {
    titulek = Titulek(d);
    klient = Klient(d);
    for (int i = 0; i < Pocet_Tlacitek_Zpravy; ++i)
      if (HWND b = GetDlgItem(d, 100 + i)) leve.push_back(V_Rodici(b).left);
    Stisknout(d, 1);
  });
  EXPECT_EQ(MessageDlgCZ("OK", Zprava_Potvrzeni, Tlacitko_Ano | Tlacitko_Ne, 0, 0, 0), Vysledek_Ne);
  EXPECT_EQ(titulek, L"Potvrzení");
  EXPECT_EQ(klient.right, 182);
  EXPECT_EQ(leve, (std::vector<LONG>{4, 93}));
}

TEST(MessageDlgCZ_Win32, ButtonsEscapeAndCloseBoxGiveTheirResults) {
  struct Pripad {
    const char* co;
    uint16_t tlacitka;
    std::function<void(HWND)> krok;
    int32_t vysledek;
  };
  const Pripad pripady[] = {
      {"Ne", Tlacitko_Ano | Tlacitko_Ne, [](HWND d) { Stisknout(d, 1); }, Vysledek_Ne},
      {"Opakovat", Tlacitko_Opakovat | Tlacitko_Storno, [](HWND d) { Stisknout(d, 5); },
       Vysledek_Opakovat},
      {"Esc: Ne", Tlacitko_Ano | Tlacitko_Ne, [](HWND d) { Klavesa(d, VK_ESCAPE); }, Vysledek_Ne},
      {"Esc: Storno", Tlacitko_Ano | Tlacitko_Ne | Tlacitko_Storno,
       [](HWND d) { Klavesa(d, VK_ESCAPE); }, Vysledek_Storno},
      {"Esc: OK alone", Tlacitko_OK, [](HWND d) { Klavesa(d, VK_ESCAPE); }, Vysledek_OK},
      {"close box", Tlacitko_Ano, [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, Vysledek_Storno},
      {"help, then OK", Tlacitko_OK | Tlacitko_Napoveda,
       [](HWND d) {
         Stisknout(d, 8);
         Stisknout(d, 2);
       },
       Vysledek_OK},
  };
  for (const Pripad& p : pripady) {
    Na_Dialogu n(p.krok);
    EXPECT_EQ(MessageDlgCZ("text", Zprava_Varovani, p.tlacitka, 0, 0, 0), p.vysledek) << p.co;
  }
}

TEST(SQL_Okno_Win32, CancelButtonAsksAndOnlyYesCancels) {
  TSQL S;
  S.Zobrazovat_Okno = true;
  SQL_Stav_Zobrazit(S, CZ("Otevírá se databáze..."));
  ASSERT_NE(SQLOkno, nullptr);
  HWND h = Hwnd_Okna(SQLOkno->Kresba.get());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(Klient(h).right, 292);
  EXPECT_EQ(Klient(h).bottom, 73);
  // The panel in the colour of button faces darkened by a tenth.
  const COLORREF Plocha = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(Bod(h, 10, 36), RGB(SQL_Ztmavit(GetRValue(Plocha)), SQL_Ztmavit(GetGValue(Plocha)),
                                SQL_Ztmavit(GetBValue(Plocha))));

  SQL_Storno_Zobrazit(S);
  EXPECT_EQ(Klient(h).bottom, 120);
  HWND tlacitko = FindWindowExW(h, nullptr, L"BUTTON", nullptr);
  ASSERT_NE(tlacitko, nullptr);
  EXPECT_TRUE(IsWindowVisible(tlacitko));
  const RECT t = V_Rodici(tlacitko);
  EXPECT_EQ(t.left, 195);
  EXPECT_EQ(t.top, 120 - 25 - 15);
  EXPECT_EQ(t.right - t.left, 75);

  struct Pripad {
    int tlacitko;  // answered with: 0 Ano, 1 Ne
    bool storno;
  };
  for (const Pripad& p : {Pripad{1, false}, Pripad{0, true}}) {
    std::wstring otazka;
    Na_Dialogu n([&](HWND d) {
      otazka = Titulek(d);
      Stisknout(d, p.tlacitko);
    });
    PostMessageW(tlacitko, BM_CLICK, 0, 0);
    ASSERT_TRUE(Dockat([&] { return !otazka.empty() && FindWindowW(L"TMessageForm", nullptr) == nullptr; }));
    Zpracovat_Zpravy();
    EXPECT_EQ(otazka, L"Varování");
    EXPECT_EQ(SQL_Storno_Pozadovano(S), p.storno);
  }
  SQL_Stav_Skryt(S);
  EXPECT_EQ(SQLOkno, nullptr);
  EXPECT_FALSE(IsWindow(h));
}

// The programs load the common controls' library with the first window that holds a
// control, not at start: none before the SQL window, the library with it.
TEST(SQL_Okno_Win32, CommonControlsComeWithTheFirstWindowThatHoldsOne) {
  if (GetModuleHandleW(L"comctl32.dll") != nullptr)
    GTEST_SKIP() << "an earlier test of this process showed a control";
  TSQL S;
  S.Zobrazovat_Okno = true;
  SQL_Stav_Zobrazit(S, CZ("Otevírá se databáze..."));
  ASSERT_NE(SQLOkno, nullptr);
  EXPECT_NE(GetModuleHandleW(L"comctl32.dll"), nullptr);
  SQL_Stav_Skryt(S);
}

TEST(FTP_Form_Win32, GaugeFollowsTheTransferAndTheWindowHides) {
  T_FTP_Form f;
  HWND h = dynamic_cast<okno_win32::TZaklad_Win32*>(f.Kresba.get())->Hwnd();
  ASSERT_NE(h, nullptr);
  RECT r{};
  GetWindowRect(h, &r);
  const TObdelnik o = Obrazovka();
  EXPECT_EQ(r.left, (o.Sirka - 240) / 2);
  EXPECT_EQ(r.top, o.Vyska / 2);
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(r.bottom - r.top, 60);
  HWND g = FindWindowExW(h, nullptr, PROGRESS_CLASSW, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(V_Rodici(g).left, 12);
  EXPECT_EQ(V_Rodici(g).right - V_Rodici(g).left, 216);

  f.Zobrazit_Prubeh("Stahuji soubor a.txt...", "-", 300000);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(IsWindowVisible(g));
  EXPECT_EQ(SendMessageW(g, PBM_GETRANGE, FALSE, 0), 300000);
  EXPECT_EQ(SendMessageW(g, PBM_GETPOS, 0, 0), 0);
  f.Posun(120000);
  EXPECT_EQ(SendMessageW(g, PBM_GETPOS, 0, 0), 120000);
  f.Posun(900000);  // beyond the size: full
  EXPECT_EQ(SendMessageW(g, PBM_GETPOS, 0, 0), 300000);

  f.Zobrazit_Prubeh("Odesílám soubor /velmi/dlouha/cesta/k/souboru/ktery/se/nevejde/dnes/log.txt...",
                    "kratky", 0);
  EXPECT_FALSE(IsWindowVisible(g));
  f.Posun(5);
  EXPECT_EQ(f.Hodnota, 0);
  f.Skryt_Prubeh();
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST(Okno_Obrazku_Win32, PictureSitsAboveTheMiddleUntilTheObjectGoes) {
  Nastavit_Nazev_Aplikace("Trivasto");
  TObrazek obrazek{40, 10, std::vector<uint32_t>(400, 0xff0000ffu)};
  obrazek.Body[0] = 0xffff0000u;  // the top-left point red: rows run from the top
  {
    const std::unique_ptr<TOkno_Obrazku> okno = Ukazat_Obrazek(obrazek);
    ASSERT_NE(okno, nullptr);
    HWND h = FindWindowW(L"TOkno_Obrazku", L"Trivasto: instalace");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
    RECT r{};
    GetWindowRect(h, &r);
    const TObdelnik o = Obrazovka();
    EXPECT_EQ(r.left, (o.Sirka - 40) / 2);
    EXPECT_EQ(r.top, o.Vyska / 2 - 10);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 10);
    const Snimek s(h);
    EXPECT_EQ(s(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(s(39, 9), RGB(0, 0, 255));
  }
  EXPECT_EQ(FindWindowW(L"TOkno_Obrazku", nullptr), nullptr);
  EXPECT_EQ(Ukazat_Obrazek(TObrazek{}), nullptr);
}

// Windows reads the display's scaling when a process starts: a copy of this program
// started while Wine's LogPixels says 192 draws every window at 200 %. Sizes double,
// fonts with them, and every text stays inside its window and control.
class Na_200_Procent {
 public:
  Na_200_Procent() {
    for (const auto& [Koren, Klic] : Klice) {
      HKEY k = nullptr;
      RegCreateKeyExW(Koren, Klic, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr);
      DWORD Puvodni = 0, Delka = sizeof Puvodni;
      Puvodni_.push_back(RegQueryValueExW(k, L"LogPixels", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(&Puvodni), &Delka) == ERROR_SUCCESS
                             ? static_cast<long>(Puvodni)
                             : -1);
      const DWORD Dpi = 192;
      RegSetValueExW(k, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Dpi), sizeof Dpi);
      RegCloseKey(k);
    }
  }
  ~Na_200_Procent() {
    for (size_t i = 0; i < Klice.size(); ++i) {
      HKEY k = nullptr;
      if (RegOpenKeyExW(Klice[i].first, Klice[i].second, 0, KEY_WRITE, &k) != ERROR_SUCCESS) continue;
      const DWORD Puvodni = static_cast<DWORD>(Puvodni_[i]);
      if (Puvodni_[i] < 0)
        RegDeleteValueW(k, L"LogPixels");
      else
        RegSetValueExW(k, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Puvodni), sizeof Puvodni);
      RegCloseKey(k);
    }
  }

 private:
  const std::vector<std::pair<HKEY, const wchar_t*>> Klice = {
      {HKEY_CURRENT_USER, L"Control Panel\\Desktop"}, {HKEY_CURRENT_CONFIG, L"Software\\Fonts"}};
  std::vector<long> Puvodni_;
};

// The ink of Text in the control's own font, wrapped at the control's width when Radky.
SIZE Potreba(HWND Ovladac, bool Radky) {
  wchar_t t[512] = {};
  GetWindowTextW(Ovladac, t, 512);
  RECT r = Klient(Ovladac);
  HDC dc = GetDC(Ovladac);
  HGDIOBJ Puvodni = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(Ovladac, WM_GETFONT, 0, 0)));
  DrawTextW(dc, t, -1, &r, DT_CALCRECT | DT_NOPREFIX | (Radky ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE));
  SelectObject(dc, Puvodni);
  ReleaseDC(Ovladac, dc);
  return {r.right - r.left, r.bottom - r.top};
}

// Every child of the window lies inside its client area, and its text inside itself.
void Texty_Uvnitr(HWND Okno) {
  const RECT k = Klient(Okno);
  for (HWND d = GetWindow(Okno, GW_CHILD); d != nullptr; d = GetWindow(d, GW_HWNDNEXT)) {
    if (!IsWindowVisible(d)) continue;
    const RECT r = V_Rodici(d);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= k.right && r.bottom <= k.bottom)
        << "child " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    wchar_t Trida[32] = {};
    GetClassNameW(d, Trida, 32);
    if (GetWindowTextLengthW(d) == 0) continue;
    const bool Tlacitko = std::wstring(Trida) == L"Button";
    const SIZE p = Potreba(d, !Tlacitko);
    // A button's caption keeps a margin from its edges.
    const int Okraj = Tlacitko ? 8 : 0;
    EXPECT_LE(p.cx + Okraj, r.right - r.left) << "text wider than its control";
    EXPECT_LE(p.cy + Okraj / 2, r.bottom - r.top) << "text taller than its control";
  }
}

TEST(Meritko_Win32, WindowsAt200PercentKeepTheirTextsInside) {
  if (!Dite_Na_200) {
    wchar_t Program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, Program, MAX_PATH);
    std::wstring Radek = std::wstring(L"\"") + Program +
                         L"\" --gtest_filter=Meritko_Win32.WindowsAt200PercentKeepTheirTextsInside";
    DWORD Kod = 1;
    {
      Na_200_Procent Skalovani;
      SetEnvironmentVariableW(L"TRIVASTO_DPI_200", L"1");
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      const BOOL Spusten = CreateProcessW(Program, Radek.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &si, &pi);
      SetEnvironmentVariableW(L"TRIVASTO_DPI_200", nullptr);
      ASSERT_TRUE(Spusten);
      CloseHandle(pi.hThread);
      EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
      GetExitCodeProcess(pi.hProcess, &Kod);
      CloseHandle(pi.hProcess);
    }
    EXPECT_EQ(Kod, 0u) << "the windows drawn at 200 % failed their checks (output above)";
    return;
  }
  ASSERT_EQ(okno_win32::Dpi_Okna(nullptr), 192) << "Wine did not take LogPixels";

  // The status strip: twice the size, the white line centred and inside it.
  TUdalosti u;
  std::unique_ptr<TForm1_Okno> okno = Nakreslit_Form1(u);
  HWND h = Hwnd_Okna(okno.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Klient(h).right, 1000);
  EXPECT_EQ(Klient(h).bottom, 80);
  okno->Zobrazit();
  ASSERT_TRUE(Dockat([&] { return u.Aktivace > 0; }));
  okno->Nastavit_Barvu(form1::Seda);
  const int Sirka = okno->Nastavit_Stav(CZ("Kontroluji záložní aplikaci... OK..."));
  EXPECT_GT(Sirka, 150);
  EXPECT_LT(Sirka, 400);  // in 96-DPI units, as the layout reckons
  okno->Umistit_Stav((500 - Sirka) / 2, 13);
  okno->Prekreslit();
  {
    const Snimek s(h);
    int levo = 1000, pravo = -1, nahore = 80, dole = -1;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 1000; ++x)
        if (s(x, y) == RGB(255, 255, 255)) {
          levo = std::min(levo, x);
          pravo = std::max(pravo, x);
          nahore = std::min(nahore, y);
          dole = std::max(dole, y);
        }
    ASSERT_GE(pravo, 0) << "no text drawn";
    EXPECT_NEAR((levo + pravo) / 2.0, 500.0, 6.0);
    EXPECT_GE(nahore, 26);  // the line's top at 13, doubled
    EXPECT_LE(dole, 76);
    EXPECT_GE(dole - nahore, 14) << "the line was not drawn at 200 %";
  }
  okno.reset();

  // The message box: the wrapped text and each button's caption inside their controls.
  bool Videno = false;
  Na_Dialogu n([&](HWND d) {
    Videno = true;
    Texty_Uvnitr(d);
    Stisknout(d, 1);
  });
  MessageDlgCZ(CZ("Řídící databázi \"trivasto\" se nepodařilo otevřít... Dynamická knihovna "
                  "LIBMYSQL.DLL nenalezena... Zkuste to prosím znovu, nebo se obraťte na správce."),
               Zprava_Potvrzeni, Tlacitko_Ano | Tlacitko_Ne | Tlacitko_Storno, 0, 0, 0);
  EXPECT_TRUE(Videno);

  // The SQL window with its cancel button.
  {
    TSQL S;
    S.Zobrazovat_Okno = true;
    SQL_Stav_Zobrazit(S, CZ("Otevírá se databáze..."));
    ASSERT_NE(SQLOkno, nullptr);
    HWND q = Hwnd_Okna(SQLOkno->Kresba.get());
    EXPECT_EQ(Klient(q).right, 584);
    SQL_Storno_Zobrazit(S);
    EXPECT_EQ(Klient(q).bottom, 240);
    Texty_Uvnitr(q);
    SQL_Stav_Skryt(S);
  }

  // The FTP window: the caption's line above the gauge, both inside.
  {
    T_FTP_Form f;
    HWND g = dynamic_cast<okno_win32::TZaklad_Win32*>(f.Kresba.get())->Hwnd();
    f.Zobrazit_Prubeh("Stahuji soubor a.txt...", "-", 300000);
    EXPECT_EQ(Klient(g).right, 480);
    EXPECT_EQ(Klient(g).bottom, 120);
    Texty_Uvnitr(g);
    HWND Ukazatel = FindWindowExW(g, nullptr, PROGRESS_CLASSW, nullptr);
    const SIZE Ag = okno_win32::Rozmer_Textu(okno_win32::Pismo_Zprav(192), L"Ag");
    EXPECT_LE(16 + Ag.cy, V_Rodici(Ukazatel).top);  // the caption's top at 8, doubled
    f.Skryt_Prubeh();
  }
}

}  // namespace
