// The progress window's behaviour: what a transfer shows and when.

#include "update/FTP_Okno.h"

#include <algorithm>
#include <cmath>


// Worked example: on a 1920 x 1080 screen starting at 0,0 the window lands at X 840, Y 540. The
// gauge is 216 wide and starts at X 12; with a 13-high font it spans Y 29 to 49, inside the
// 60-high panel.
T_FTP_Form_Rozvrzeni Rozvrhnout_FTP_Form(const TObdelnik& Obrazovka, int Vyska_Pisma) {
  T_FTP_Form_Rozvrzeni R;
  R.Okno = {Obrazovka.X + (Obrazovka.Sirka - T_FTP_Form::Sirka) / 2,
            Obrazovka.Y + Obrazovka.Vyska / 2, T_FTP_Form::Sirka, T_FTP_Form::Vyska};
  const int Okraj = 8;
  const int Sirka_Ukazatele = static_cast<int>(std::lround(T_FTP_Form::Sirka * 0.9));
  // Caption and gauge share their left edge.
  R.Ukazatel = {(T_FTP_Form::Sirka - Sirka_Ukazatele) / 2, 2 * Okraj + Vyska_Pisma,
                Sirka_Ukazatele, 20};
  R.Popisek = {R.Ukazatel.X, Okraj, 0, Vyska_Pisma};
  return R;
}

T_FTP_Form::T_FTP_Form() { Kresba = Nakreslit_FTP_Form(*this); }

void T_FTP_Form::Posun(int64_t Prenoseno) {
  // Byte counts that arrive while the window or its gauge is hidden are dropped.
  if (!Videt || !Ukazatel_Videt) return;
  // The cap is applied in 64 bits before the cast, so a count beyond the int range ends as a full
  // gauge and does not overflow.
  const int v = static_cast<int>(std::min<int64_t>(Prenoseno, Maximum));
  // Redraws only when the value changes.
  if (v != Hodnota) {
    Hodnota = v;
    Kresba->Nastavit_Ukazatel(true, Maximum, v);
  }
}

void T_FTP_Form::Zobrazit_Prubeh(const std::string& Titulek, const std::string& Zkraceny,
                                 int32_t Maximum_) {
  // Maximum stays at least 1 even when the gauge is hidden, so the drawing never gets an empty
  // range.
  Maximum = Maximum_ > 0 ? Maximum_ : 1;
  Hodnota = 0;
  Ukazatel_Videt = Maximum_ > 0;
  Kresba->Nastavit_Ukazatel(Ukazatel_Videt, Maximum, 0);
  // Too wide for the panel: shortened once, even if still too wide.
  if (Kresba->Nastavit_Text(Titulek) > Sirka) Kresba->Nastavit_Text(Zkraceny);
  Videt = true;
  Kresba->Ukazat(true);
}

void T_FTP_Form::Skryt_Prubeh() {
  Ukazatel_Videt = false;
  Kresba->Nastavit_Ukazatel(false, Maximum, Hodnota);
  Videt = false;
  Kresba->Ukazat(false);
}
