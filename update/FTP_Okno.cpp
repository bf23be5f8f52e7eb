// The progress window's behaviour: what a transfer shows and when.

#include "update/FTP_Okno.h"

#include <algorithm>
#include <cmath>

#include "update/FTP_Class.h"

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

void T_FTP::FTPWork(int64_t Prenoseno) {
  if (Okno == nullptr || !Okno->Videt || !Okno->Ukazatel_Videt) return;
  const int v = static_cast<int>(std::min<int64_t>(Prenoseno, Okno->Maximum));
  if (v != Okno->Hodnota) {
    Okno->Hodnota = v;
    Okno->Kresba->Nastavit_Ukazatel(true, Okno->Maximum, v);
  }
}

void T_FTP::Zobrazit_Prubeh(const std::string& Titulek, int32_t Maximum) {
  if (Okno == nullptr) return;
  Okno->Maximum = Maximum > 0 ? Maximum : 1;
  Okno->Hodnota = 0;
  Okno->Ukazatel_Videt = Maximum > 0;
  Okno->Kresba->Nastavit_Ukazatel(Okno->Ukazatel_Videt, Okno->Maximum, 0);
  // Too wide for the panel: shortened once, even if still too wide.
  if (Okno->Kresba->Nastavit_Text(Titulek) > T_FTP_Form::Sirka)
    Okno->Kresba->Nastavit_Text(Zkratit_Cestu(Titulek));
  Okno->Videt = true;
  Okno->Kresba->Ukazat(true);
}

void T_FTP::Skryt_Prubeh() {
  if (Okno == nullptr) return;
  Okno->Ukazatel_Videt = false;
  Okno->Kresba->Nastavit_Ukazatel(false, Okno->Maximum, Okno->Hodnota);
  Okno->Videt = false;
  Okno->Kresba->Ukazat(false);
}
