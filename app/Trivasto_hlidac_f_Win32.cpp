// The main window drawn by Win32: the strip painted in its colour, the status line in
// white bold type, and the window's messages forwarded to TForm1's handlers.

#include "app/Trivasto_hlidac_f.h"
#include "ui/Aplikace.h"
#include "ui/Okno_Win32.h"

using namespace okno_win32;

namespace {

// Posted to the window itself: the activation is handled once the loop gets to it.
constexpr UINT WM_AKTIVACE = WM_APP + 1;

// Another copy's request for the window, as a message registered by name.
UINT Zprava_Pozadavku() {
  static const UINT Zprava = RegisterWindowMessageW(Z_Utf8(platforma::Zprava_Pozadavku_Okna).c_str());
  return Zprava;
}

class TForm1_Win32 : public TOkno_Win32<TForm1_Okno> {
 public:
  explicit TForm1_Win32(TForm1_Udalosti& Form) : Form_(Form) {
    // The strip and its line in 96-DPI units, drawn at the DPI of the window's monitor.
    M_.Dpi = Dpi_Okna(nullptr);
    Pismo_ = Pismo(form1::Pismo, form1::Stav_Bodu, true, true, M_.Dpi);
    Stav_ = form1::Stav_Misto;
    Text_ = L"Label_Status";
    Barva_ = form1::Seda;
    const TObdelnik& Misto = form1::Misto;
    Vytvorit(Z_Utf8(form1::Trida).c_str(),
             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0,
             {Misto.X, Misto.Y, M_.Na_Body(Misto.Sirka), M_.Na_Body(Misto.Vyska)},
             Z_Utf8(form1::Titulek), nullptr);
    if (Hwnd_ != nullptr && Dpi_Okna(Hwnd_) != M_.Dpi) Zmenit_Dpi(Dpi_Okna(Hwnd_), nullptr);
    // An elevated copy takes the request of a normal one too: the system filters
    // messages from lower integrity levels unless a window lets them through.
    if (Hwnd_ != nullptr && Zprava_Pozadavku() != 0)
      ChangeWindowMessageFilterEx(Hwnd_, Zprava_Pozadavku(), MSGFLT_ALLOW, nullptr);
  }

  ~TForm1_Win32() override { DeleteObject(Pismo_); }

  void Nastavit_Barvu(const TBarva& Barva) override {
    Barva_ = Barva;
    InvalidateRect(Hwnd_, nullptr, TRUE);
  }

  int Nastavit_Stav(const std::string& Text) override {
    Text_ = Z_Cp1250(Text);
    const SIZE s = Rozmer_Textu(Pismo_, Text_);
    Stav_.Sirka = M_.Z_Bodu_Nahoru(s.cx);
    Stav_.Vyska = M_.Z_Bodu_Nahoru(s.cy);
    InvalidateRect(Hwnd_, nullptr, TRUE);
    return Stav_.Sirka;
  }

  void Umistit_Stav(int X, int Y) override {
    Stav_.X = X;
    Stav_.Y = Y;
    InvalidateRect(Hwnd_, nullptr, TRUE);
  }

  bool Je_Minimalizovano() const override { return IsIconic(Hwnd_) != FALSE; }

  void Do_Popredi() override {
    if (IsIconic(Hwnd_)) ShowWindow(Hwnd_, SW_RESTORE);
    BringWindowToTop(Hwnd_);
    SetForegroundWindow(Hwnd_);
  }

  void Zavrit() override { SendMessageW(Hwnd_, WM_CLOSE, 0, 0); }

 protected:
  LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l) override {
    if (Zprava == Zprava_Pozadavku() && Zprava != 0) {
      // Another copy for the same job asks for this window (it allowed this process to
      // take the foreground): a visible one comes forward, a hidden one stays hidden.
      Form_.Obslouzit_Instanci(form1::Trida, Titulek_Okna());
      return 0;
    }
    switch (Zprava) {
      case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(Hwnd_, &r);
        HBRUSH Stetec = CreateSolidBrush(Na_Win32(Barva_));
        FillRect(reinterpret_cast<HDC>(w), &r, Stetec);
        DeleteObject(Stetec);
        return 1;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Hwnd_, &ps);
        HGDIOBJ Puvodni = SelectObject(dc, Pismo_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Na_Win32(form1::Stav_Barva));
        TextOutW(dc, M_.Na_Body(Stav_.X), M_.Na_Body(Stav_.Y), Text_.c_str(),
                 static_cast<int>(Text_.size()));
        SelectObject(dc, Puvodni);
        EndPaint(Hwnd_, &ps);
        return 0;
      }
      case WM_SHOWWINDOW:
        // A window manager may keep a new window from being activated; the first show
        // counts as the first activation when no activation came first.
        if (w && !Zobrazeno_) {
          Zobrazeno_ = true;
          PostMessageW(Hwnd_, WM_AKTIVACE, 0, 0);
        }
        return Vychozi(Zprava, w, l);
      case WM_ACTIVATE:
        if (LOWORD(w) != WA_INACTIVE) PostMessageW(Hwnd_, WM_AKTIVACE, 0, 0);
        return Vychozi(Zprava, w, l);
      case WM_AKTIVACE:
        Form_.FormActivate();
        return 0;
      case WM_DPICHANGED:
        // Moved to a monitor of another DPI (or its scaling changed): the same strip at
        // the new DPI, where Windows suggests it.
        Zmenit_Dpi(HIWORD(w), reinterpret_cast<const RECT*>(l));
        return 0;
      case WM_USER:
        // The same request as the older copies of the family post it.
        Form_.Obslouzit_Instanci(form1::Trida, Titulek_Okna());
        return 0;
      case WM_CLOSE:
        Form_.FormClose();
        // Closing the main window ends the program, also when the window is hidden.
        ShowWindow(Hwnd_, SW_HIDE);
        Ukoncit_Smycku();
        return 0;
      default:
        return Vychozi(Zprava, w, l);
    }
  }

 private:
  void Zmenit_Dpi(int Dpi, const RECT* Navrh) {
    M_.Dpi = Dpi;
    HFONT Nove = Pismo(form1::Pismo, form1::Stav_Bodu, true, true, Dpi);
    if (Nove != nullptr) {
      DeleteObject(Pismo_);
      Pismo_ = Nove;
    }
    if (Navrh != nullptr) {
      SetWindowPos(Hwnd_, nullptr, Navrh->left, Navrh->top, Navrh->right - Navrh->left,
                   Navrh->bottom - Navrh->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      const LONG Styl = GetWindowLongW(Hwnd_, GWL_STYLE);
      const LONG Styl_Ex = GetWindowLongW(Hwnd_, GWL_EXSTYLE);
      const SIZE r = Rozmer_S_Ramem(static_cast<DWORD>(Styl), static_cast<DWORD>(Styl_Ex),
                                    M_.Na_Body(form1::Misto.Sirka), M_.Na_Body(form1::Misto.Vyska));
      SetWindowPos(Hwnd_, nullptr, 0, 0, r.cx, r.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(Hwnd_, nullptr, TRUE);
  }

  TForm1_Udalosti& Form_;
  TMeritko M_;
  HFONT Pismo_ = nullptr;
  TBarva Barva_;
  TObdelnik Stav_;
  std::wstring Text_;
  bool Zobrazeno_ = false;
};

}  // namespace

std::unique_ptr<TForm1_Okno> Nakreslit_Form1(TForm1_Udalosti& Form) {
  return std::make_unique<TForm1_Win32>(Form);
}
