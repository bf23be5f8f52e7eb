// The FTP progress window drawn by Win32: a raised panel with the caption and a progress
// bar of the common controls.

#include "update/FTP_Okno.h"

#include "ui/Aplikace.h"
#include "ui/Okno_Win32.h"

#include <commctrl.h>

using namespace okno_win32;

namespace {

class T_FTP_Form_Win32 : public T_FTP_Form_Kresba, public TZaklad_Win32 {
 public:
  T_FTP_Form_Win32() {
    Pripravit_Ovladace();  // the progress bar
    // Laid out in 96-DPI units, drawn at the DPI of the primary monitor it opens on.
    M_.Dpi = Dpi_Okna(nullptr);
    Pismo_ = Pismo_Zprav(M_.Dpi);
    // The layout works in 96-DPI units, so the screen and the font height are converted from
    // pixels first and the resulting rectangles converted back.
    const T_FTP_Form_Rozvrzeni R = Rozvrhnout_FTP_Form(
        M_.Z_Bodu(Obrazovka()), M_.Z_Bodu_Nahoru(Rozmer_Textu(Pismo_, L"Ag").cy));
    Popisek_ = R.Popisek;
    // If the window cannot be made, the constructor ends with Ukazatel_ still null, and
    // Nastavit_Ukazatel then does nothing.
    if (!Vytvorit(L"T_FTP_Form", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                  M_.Na_Body(R.Okno), L"", GetSysColorBrush(COLOR_BTNFACE)))
      return;
    const TObdelnik U = M_.Na_Body(R.Ukazatel);
    // Created without WS_VISIBLE, so the gauge stays hidden until Nastavit_Ukazatel shows it.
    Ukazatel_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | PBS_SMOOTH, U.X, U.Y,
                                U.Sirka, U.Vyska, Hwnd_, nullptr, nullptr, nullptr);
  }

  int Nastavit_Text(const std::string& Text) override {
    Text_ = Z_Cp1250(Text);
    // The width goes back in 96-DPI units because the caller compares it with Sirka (240): a text
    // 300 pixels wide at 144 DPI counts as 200 and fits.
    Popisek_.Sirka = M_.Z_Bodu_Nahoru(Rozmer_Textu(Pismo_, Text_).cx);
    // The background is erased too, since the caption is drawn transparently and the old text
    // would show through.
    if (Hwnd_ != nullptr) InvalidateRect(Hwnd_, nullptr, TRUE);
    return Popisek_.Sirka;
  }

  void Nastavit_Ukazatel(bool Videt, int Maximum, int Hodnota) override {
    if (Ukazatel_ == nullptr) return;
    // The range goes before the position, because the control clamps a position to the range it
    // has at that moment.
    SendMessageW(Ukazatel_, PBM_SETRANGE32, 0, Maximum);
    SendMessageW(Ukazatel_, PBM_SETPOS, static_cast<WPARAM>(Hodnota), 0);
    ShowWindow(Ukazatel_, Videt ? SW_SHOWNA : SW_HIDE);
    // Paints the gauge now instead of when the message queue next runs dry.
    if (Videt) UpdateWindow(Ukazatel_);
  }

  void Ukazat(bool Videt) override {
    if (Hwnd_ == nullptr) return;
    // Shown without activation, so the window the user is working in keeps the focus.
    ShowWindow(Hwnd_, Videt ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (Videt) Prekreslit_Okno();
  }

  HWND Ukazatel() const { return Ukazatel_; }

 protected:
  LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l) override {
    if (Zprava != WM_PAINT) return Vychozi(Zprava, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Hwnd_, &ps);
    RECT r{};
    GetClientRect(Hwnd_, &r);
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    // The previous font is kept and selected back before EndPaint, as GDI expects of a borrowed
    // device context.
    HGDIOBJ Puvodni = SelectObject(dc, Pismo_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutW(dc, M_.Na_Body(Popisek_.X), M_.Na_Body(Popisek_.Y), Text_.c_str(),
             static_cast<int>(Text_.size()));
    SelectObject(dc, Puvodni);
    EndPaint(Hwnd_, &ps);
    return 0;
  }

 private:
  TMeritko M_;
  HFONT Pismo_ = nullptr;
  HWND Ukazatel_ = nullptr;
  // Kept in 96-DPI units; WM_PAINT converts the position to pixels.
  TObdelnik Popisek_;
  // Kept because WM_PAINT may ask for the caption again at any time.
  std::wstring Text_;
};

}  // namespace

std::unique_ptr<T_FTP_Form_Kresba> Nakreslit_FTP_Form(T_FTP_Form&) {
  return std::make_unique<T_FTP_Form_Win32>();
}
