#include "app/Trivasto_hlidac_f.h"

#include <algorithm>

#include "config/IniSoubor.h"
#include "config/Start_Aplikace.h"
#include "log/Logovani.h"
#include "ui/Aplikace.h"
#include "ui/MessagesCZ.h"
#include "util/Rutiny.h"
#include "util/Text.h"

bool Vzdalena_Zaloha = false;

int Nazev_Z_Parametru(const std::vector<std::string>& Parametry, std::string& Nazev_Zalohy) {
  if (Parametry.size() > 1) return 2;
  if (Parametry.empty()) return 1;
  // Checked after the conversion, which is what the log files' names are made of.
  std::string Nazev;
  if (!Utf8_Na_Cp1250_Presne(Parametry.front(), Nazev) || Nazev.empty() ||
      Nazev.find_first_of("/\\:") != std::string::npos ||
      std::any_of(Nazev.begin(), Nazev.end(), Je_Ridici_Znak))
    return 1;
  Nazev_Zalohy = Velka_Pismena(Nazev);
  return 0;
}

TForm1::TForm1(std::vector<std::string> Parametry)
    : Timer_Konec(std::make_unique<TCasovac>(form1::Konec_ms)),
      Timer_Aktivity(std::make_unique<TCasovac>(form1::Aktivita_ms)),
      Parametry_(std::move(Parametry)) {
  Okno = Nakreslit_Form1(*this);
  Timer_Konec->Pri_Tiku = [this] { Timer_KonecTimer(); };
  Timer_Aktivity->Pri_Tiku = [this] { Timer_AktivityTimer(); };
  Aplikace_Nastavit_Obsluhu(
      [this](const std::string& Trida, const std::string& Titulek) {
        Obslouzit_Instanci(Trida, Titulek);
      });
}

TForm1::~TForm1() {
  Aplikace_Nastavit_Obsluhu(nullptr);
  Timer_Konec->Zastavit();
  Timer_Aktivity->Zastavit();
  Okno.reset();
}

void TForm1::FormCreate() {
  Prvni_Aktivace = false;
  const int Kontrola = Nazev_Z_Parametru(Parametry_, Nazev_Zalohy);
  if (Kontrola != 0) {
    // Nothing is logged: no log file is open yet, and none is to be made.
    MessageDlgCZ(Kontrola == 2 ? CZ("Program musí být spuštěn pouze s jedním parametrem...")
                               : CZ("Program musí být spuštěn s parametrem..."),
                 Zprava_Chyba, Tlacitko_OK, Vysledek_OK, 5, 0);
    Ukoncit_Aplikaci(Kod_Spatne_Parametry);
  }
  Start_Aplikace(Okno.get(), Nazev_Zalohy);
  Prvni_Aktivace = true;
}

void TForm1::Zobraz_Stav(bool Cervena, const std::string& Text) {
  Okno->Nastavit_Barvu(Cervena ? form1::Cervena : (Vzdalena_Zaloha ? form1::Zelena : form1::Seda));
  const int Sirka = Okno->Nastavit_Stav(Text);
  Okno->Umistit_Stav((form1::Misto.Sirka - Sirka) / 2, form1::Stav_Misto.Y);
  // Drawn now, not when the loop gets to it: callers go on working or sleeping.
  Okno->Prekreslit();
  // Without a display nobody sees the window; its lines then go to standard error too.
  if (Bez_Obrazovky()) Zrcadlit_Na_Chybovy_Vystup(Text);
}

void TForm1::FormActivate() {
  if (!Prvni_Aktivace) return;
  Prvni_Aktivace = false;
  Nacti_Zalohu();
}

void TForm1::FormClose() {
  Smazat_Stav();
  Konec_Aplikace(Okno.get());
}

void TForm1::Timer_KonecTimer() {
  Timer_Konec->Zastavit();
  Log_Zapsat(Log_OK, CZ("Aplikace ") + Aplikace + " / " + Nazev_Zalohy + CZ(" ukončena..."));
  Log_Zapsat(Log_OK, std::string(87, '='));
  Okno->Zavrit();
}

// Another copy for the same job asks for this window: a visible one comes forward; a
// hidden one (a local job) stays hidden.
void TForm1::Obslouzit_Instanci(const std::string& Trida, const std::string& Titulek) {
  if (!Trida.empty() && Trida != form1::Trida) return;
  if (!Titulek.empty() && Titulek != Okno->Titulek()) return;
  if (!Okno->Je_Videt()) return;
  Okno->Do_Popredi();
}
