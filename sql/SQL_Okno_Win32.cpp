// The SQL progress window drawn by Win32: a borderless window whose sunken panel shows
// the status text, and the cancel button.

#include "sql/SQL_Okno.h"

#include <stdexcept>

#include "ui/MessagesCZ.h"
#include "ui/Okno_Win32.h"

using namespace okno_win32;

namespace {

constexpr int Id_Storno = 100;

class TSQLOkno_Win32 : public TOkno_Win32<TSQLOkno_Kresba> {
 public:
  explicit TSQLOkno_Win32(TSQLOkno& Okno) : Okno_(Okno) {
    Pripravit_Ovladace();
    // The panel in the colour of button faces darkened by a tenth.
    const COLORREF Plocha = GetSysColor(COLOR_BTNFACE);
    Panel_ = CreateSolidBrush(RGB(SQL_Ztmavit(GetRValue(Plocha)), SQL_Ztmavit(GetGValue(Plocha)),
                                  SQL_Ztmavit(GetBValue(Plocha))));
    // Laid out in 96-DPI units, drawn at the DPI of the primary monitor it opens on.
    M_.Dpi = Dpi_Okna(nullptr);
    Pismo_ = Pismo("MS Sans Serif", 11, false, false, M_.Dpi);
    // In the middle of the work area.
    const TObdelnik Misto = M_.Na_Body(SQL_Misto_Okna(M_.Z_Bodu(Pracovni_Plocha())));
    if (!Vytvorit(L"TSQLOkno", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, Misto, L"SQL", nullptr))
      throw std::runtime_error("SQL window");
    const TObdelnik T = M_.Na_Body(SQL_Tlacitko_Storno);
    Storno_ = CreateWindowExW(0, L"BUTTON", L"&Storno", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, T.X,
                              T.Y, T.Sirka, T.Vyska, Hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id_Storno)), nullptr,
                              nullptr);
    SendMessageW(Storno_, WM_SETFONT, reinterpret_cast<WPARAM>(Pismo_), FALSE);
  }

  ~TSQLOkno_Win32() override {
    if (Hwnd_ != nullptr) DestroyWindow(Hwnd_);
    DeleteObject(Panel_);
    DeleteObject(Pismo_);
  }

  void Ukazat_Text(const std::string& Text) override {
    Text_ = Z_Cp1250(Text);
    if (!IsWindowVisible(Hwnd_)) ShowWindow(Hwnd_, SW_SHOWNOACTIVATE);
    Prekreslit_Okno();
  }

  void Ukazat_Storno(int Vyska, int Tlacitko_Nahore) override {
    RECT r{};
    GetWindowRect(Hwnd_, &r);
    SetWindowPos(Hwnd_, nullptr, 0, 0, r.right - r.left, M_.Na_Body(Vyska),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Storno_, nullptr, M_.Na_Body(SQL_Tlacitko_Storno.X), M_.Na_Body(Tlacitko_Nahore), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    Prekreslit_Okno();
  }

  TObdelnik Tlacitko_Storno() const override {
    RECT r{};
    GetWindowRect(Storno_, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }

 protected:
  LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l) override {
    switch (Zprava) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Hwnd_, &ps);
        RECT r{};
        GetClientRect(Hwnd_, &r);
        FillRect(dc, &r, Panel_);
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        HGDIOBJ Puvodni = SelectObject(dc, Pismo_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, Text_.c_str(), static_cast<int>(Text_.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, Puvodni);
        EndPaint(Hwnd_, &ps);
        return 0;
      }
      case WM_SETCURSOR:
        // The busy cursor over the panel, the arrow over the button.
        if (reinterpret_cast<HWND>(w) == Hwnd_) {
          SetCursor(LoadCursorW(nullptr, Kurzor_Prace_W));
          return TRUE;
        }
        return Vychozi(Zprava, w, l);
      case WM_COMMAND:
        if (LOWORD(w) == Id_Storno) Okno_.BitBtn_StornoClick();
        return 0;
      default:
        return Vychozi(Zprava, w, l);
    }
  }

 private:
  TSQLOkno& Okno_;
  TMeritko M_;
  HWND Storno_ = nullptr;
  HBRUSH Panel_ = nullptr;
  HFONT Pismo_ = nullptr;
  std::wstring Text_;
};

}  // namespace

std::unique_ptr<TSQLOkno_Kresba> Nakreslit_SQLOkno(TSQLOkno& Okno) {
  return std::make_unique<TSQLOkno_Win32>(Okno);
}

bool SQL_Otazka(const std::string& Text, int Druh) {
  // The Czech box with Yes and No; Esc and the close box answer No.
  const uint8_t Titulek = Druh >= 0 && Druh <= 4 ? static_cast<uint8_t>(Druh) : 4;
  return Zobrazit_Zpravu(Text, Titulek, Tlacitko_Ano | Tlacitko_Ne, Vysledek_Zadny, 0) == Vysledek_Ano;
}
