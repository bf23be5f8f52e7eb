// The Czech message box drawn by Win32: the system's icons, push buttons with Czech
// captions, its own modal loop, the waiting time as a timer of the box.

#include "ui/MessagesCZ.h"

#include <algorithm>
#include <array>

#include "ui/Aplikace.h"
#include "ui/Okno_Win32.h"
#include "util/Text.h"

using namespace okno_win32;

namespace {

constexpr int Id_Tlacitka = 100;  // + the button's index in the table
constexpr UINT_PTR Id_Cekani = 1;

class TMessageForm_Win32 : public TZaklad_Win32 {
 public:
  TMessageForm_Win32(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                     int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund)
      : Vysledek_Po_Cekani_(Vysledek_Po_Cekani) {
    Pripravit_Ovladace();
    // Laid out in 96-DPI units, drawn at the DPI of the primary monitor it opens on.
    const TMeritko M{Dpi_Okna(nullptr)};
    const TObdelnik Plocha = M.Z_Bodu(Obrazovka());
    std::wstring Radky = Z_Cp1250(Text);
    if (Radky.empty()) Radky = L" ";  // an empty text still takes one line
    // The text wraps at word boundaries within the width and takes the size it needs.
    HFONT Pismo = Pismo_Zprav(M.Dpi);
    RECT Rozmer{0, 0, M.Na_Body(Sirka_Textu_Zpravy(Plocha.Sirka)), 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ Puvodni = SelectObject(dc, Pismo);
    DrawTextW(dc, Radky.c_str(), static_cast<int>(Radky.size()), &Rozmer,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, Puvodni);
    ReleaseDC(nullptr, dc);
    const TRozvrzeni_Zpravy R = Rozvrhnout_Zpravu(M.Z_Bodu_Nahoru(Rozmer.right),
                                                  M.Z_Bodu_Nahoru(Rozmer.bottom), Tlacitka, Plocha);
    Esc_ = R.Esc;

    const DWORD Styl = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (!Vytvorit(L"TMessageForm", Styl, WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, M.Na_Body(R.Okno),
                  Z_Utf8(Titulek_Zpravy(Druh)), GetSysColorBrush(COLOR_BTNFACE)))
      return;
    static const LPCWSTR Ikony[4] = {Ikona_Informace_W, Ikona_Chyba_W, Ikona_Varovani_W,
                                     Ikona_Otazka_W};
    if (const int i = Obrazek_Zpravy(Druh); i >= 0) {
      HWND Obrazek = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON,
                                     M.Na_Body(Zprava_Obrazek_Levo), M.Na_Body(Zprava_Obrazek_Levo),
                                     M.Na_Body(Zprava_Obrazek_Rozmer),
                                     M.Na_Body(Zprava_Obrazek_Rozmer), Hwnd_, nullptr, nullptr, nullptr);
      SendMessageW(Obrazek, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, Ikony[i])), 0);
    }
    // The text's own measure where scaling back and forth would lose a pixel.
    const TObdelnik T = M.Na_Body(R.Text);
    HWND Popisek = CreateWindowExW(0, L"STATIC", Radky.c_str(),
                                   WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                                   T.X, T.Y, std::max<int>(T.Sirka, Rozmer.right),
                                   std::max<int>(T.Vyska, Rozmer.bottom), Hwnd_, nullptr, nullptr,
                                   nullptr);
    SendMessageW(Popisek, WM_SETFONT, reinterpret_cast<WPARAM>(Pismo), FALSE);
    for (int i = 0; i < Pocet_Tlacitek_Zpravy; ++i) {
      if (!R.Viditelne[i]) continue;
      const TObdelnik T = M.Na_Body(R.Tlacitka[i]);
      const DWORD Druh_Tlacitka = i == 2 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      Tlacitka_[i] = CreateWindowExW(
          0, L"BUTTON", Z_Utf8(Tlacitka_Zpravy[i].Text).c_str(),
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | Druh_Tlacitka, T.X, T.Y, T.Sirka, T.Vyska, Hwnd_,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id_Tlacitka + i)), nullptr, nullptr);
      SendMessageW(Tlacitka_[i], WM_SETFONT, reinterpret_cast<WPARAM>(Pismo), FALSE);
    }
    if (const int ms = Cekani_Zpravy_ms(Cekani_Sekund); ms > 0)
      SetTimer(Hwnd_, Id_Cekani, static_cast<UINT>(ms), nullptr);
  }

  // Shows the box and runs its loop until it is closed; the program's other windows
  // wait meanwhile.
  int32_t Ukazat() {
    if (Hwnd_ == nullptr) return Vysledek_Storno;
    const auto Zakazana = Zakazat_Okna(nullptr);
    ShowWindow(Hwnd_, SW_SHOW);
    SetForegroundWindow(Hwnd_);
    for (HWND t : Tlacitka_)
      if (t != nullptr) {
        SetFocus(Tlacitka_[2] != nullptr ? Tlacitka_[2] : t);
        break;
      }
    MSG m;
    while (!Hotovo_) {
      const BOOL r = GetMessageW(&m, nullptr, 0, 0);
      if (r <= 0) {
        // The program is ending: the quit goes on to the program's own loop.
        if (r == 0) PostQuitMessage(static_cast<int>(m.wParam));
        Zavrit(Vysledek_Storno);
        break;
      }
      if (IsDialogMessageW(Hwnd_, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    ShowWindow(Hwnd_, SW_HIDE);
    return Vysledek_;
  }

 protected:
  LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l) override {
    switch (Zprava) {
      case WM_COMMAND: {
        const int Id = LOWORD(w);
        if (Id == IDCANCEL) {
          // Esc presses the visible cancel button; without one it does nothing.
          if (Esc_ >= 0) Stisknout(Esc_);
        } else if (Id == IDOK) {
          // Enter presses the button with the focus, or the default OK.
          for (int i = 0; i < Pocet_Tlacitek_Zpravy; ++i)
            if (Tlacitka_[i] != nullptr && GetFocus() == Tlacitka_[i]) return Stisknout(i), 0;
          if (Tlacitka_[2] != nullptr) Stisknout(2);
        } else if (Id >= Id_Tlacitka && Id < Id_Tlacitka + Pocet_Tlacitek_Zpravy) {
          Stisknout(Id - Id_Tlacitka);
        }
        return 0;
      }
      case WM_TIMER:
        if (w == Id_Cekani) Timer_CekaniTimer();
        return 0;
      case WM_CLOSE:
        Zavrit(Vysledek_Storno);  // the close box and the system menu
        return 0;
      default:
        return Vychozi(Zprava, w, l);
    }
  }

 private:
  void Timer_CekaniTimer() {
    KillTimer(Hwnd_, Id_Cekani);
    // The result 0 means "stay open": the box then waits for the user.
    if (Vysledek_Po_Cekani_ != Vysledek_Zadny) Zavrit(Vysledek_Po_Cekani_);
  }

  void Stisknout(int i) {
    // The help button closes nothing: the program ships no help file.
    if (Tlacitka_Zpravy[i].Vysledek != Vysledek_Zadny) Zavrit(Tlacitka_Zpravy[i].Vysledek);
  }

  void Zavrit(int32_t Vysledek) {
    Vysledek_ = Vysledek;
    Hotovo_ = true;
  }

  std::array<HWND, Pocet_Tlacitek_Zpravy> Tlacitka_{};
  int Esc_ = -1;
  int32_t Vysledek_Po_Cekani_;
  int32_t Vysledek_ = Vysledek_Storno;
  bool Hotovo_ = false;
};

}  // namespace

int32_t Zobrazit_Zpravu(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                        int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund) {
  TMessageForm_Win32 Dialog(Text, Druh, Tlacitka, Vysledek_Po_Cekani, Cekani_Sekund);
  return Dialog.Ukazat();
}
