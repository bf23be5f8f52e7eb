// The installer's picture window drawn by Win32: the picture as a device-independent
// bitmap painted into a borderless window on top.

#include "ui/Okno_Win32.h"
#include "update/Okno_Obrazku.h"

using namespace okno_win32;

namespace {

class TOkno_Obrazku_Win32 : public TOkno_Obrazku, public TZaklad_Win32 {
 public:
  // The picture is copied before the window is created, so the pixels are there for the first
  // WM_PAINT and for later ones, whatever the caller does with its own picture.
  TOkno_Obrazku_Win32(const TObrazek& Obrazek, const std::string& Titulek, const TObdelnik& Misto)
      : Obrazek_(Obrazek) {
    if (!Vytvorit(L"TOkno_Obrazku", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Misto,
                  Z_Utf8(Titulek), nullptr))
      return;
    // Shown without taking the focus from the active window.
    ShowWindow(Hwnd_, SW_SHOWNOACTIVATE);
    Prekreslit_Okno();
  }

 protected:
  LRESULT Zprava(UINT Zprava, WPARAM w, LPARAM l) override {
    // Claims the background as erased; the picture covers it anyway, and erasing first would
    // flicker.
    if (Zprava == WM_ERASEBKGND) return 1;
    if (Zprava != WM_PAINT) return Vychozi(Zprava, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Hwnd_, &ps);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
    Info.bmiHeader.biWidth = Obrazek_.Sirka;
    Info.bmiHeader.biHeight = -Obrazek_.Vyska;  // rows from the top
    Info.bmiHeader.biPlanes = 1;
    // At 32 bits a row takes Sirka * 4 bytes, which already meets the DIB rule that rows end on a
    // 4-byte boundary, so no padding is needed.
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    // Copies all rows pixel for pixel, without scaling.
    SetDIBitsToDevice(dc, 0, 0, Obrazek_.Sirka, Obrazek_.Vyska, 0, 0, 0, Obrazek_.Vyska,
                      Obrazek_.Body.data(), &Info, DIB_RGB_COLORS);
    EndPaint(Hwnd_, &ps);
    return 0;
  }

 private:
  TObrazek Obrazek_;
};

}  // namespace

std::unique_ptr<TOkno_Obrazku> Nakreslit_Obrazek(const TObrazek& Obrazek, const std::string& Titulek,
                                                 const TObdelnik& Misto) {
  return std::make_unique<TOkno_Obrazku_Win32>(Obrazek, Titulek, Misto);
}
