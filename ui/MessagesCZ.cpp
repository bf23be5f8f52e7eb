#include "ui/MessagesCZ.h"

#include <algorithm>
#include <climits>

#include "platform/Platforma.h"
#include "ui/Aplikace.h"
#include "util/Text.h"

int32_t Napoveda_Kontext = 0;

const std::array<TTlacitko_Zpravy, Pocet_Tlacitek_Zpravy> Tlacitka_Zpravy = {{
    {"&Ano", Vysledek_Ano, 0},
    {"&Ne", Vysledek_Ne, 1},
    {"&OK", Vysledek_OK, 2},
    {"&Storno", Vysledek_Storno, 3},
    {"Př&erušit", Vysledek_Prerusit, 4},
    {"O&pakovat", Vysledek_Opakovat, 5},
    {"&Ignorovat", Vysledek_Ignorovat, 6},
    {"&Všechny", Vysledek_Vsechny, 7},
    {"&Nápověda", Vysledek_Zadny, 10},
}};

std::string Titulek_Zpravy(uint8_t Druh) {
  static const char* const Tituly[4] = {"Varování", "Chyba", "Informace", "Potvrzení"};
  return Druh < 4 ? Tituly[Druh] : "";
}

int Obrazek_Zpravy(uint8_t Druh) {
  static const int Obrazek_Druhu[4] = {2, 1, 0, 3};
  return Druh < 4 ? Obrazek_Druhu[Druh] : -1;
}

int Sirka_Textu_Zpravy(int Sirka_Obrazovky) {
  // The text wraps within the screen width less the margins.
  return std::max(Sirka_Obrazovky - Zprava_Obrazek_Levo - Zprava_Text_Levo - 50, 1);
}

int Cekani_Zpravy_ms(int32_t Cekani_Sekund) {
  if (Cekani_Sekund <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(int64_t{Cekani_Sekund} * 1000, INT_MAX));
}

TRozvrzeni_Zpravy Rozvrhnout_Zpravu(int Sirka_Textu, int Vyska_Textu, uint16_t Tlacitka,
                                    const TObdelnik& Obrazovka) {
  TRozvrzeni_Zpravy R;
  // The box takes the size of the wrapped text: as narrow as its longest line, as high
  // as its lines.
  R.Text = {Zprava_Text_Levo, Zprava_Text_Nahore, Sirka_Textu, Vyska_Textu};
  int Sirka = std::max(Zprava_Text_Levo + Sirka_Textu + Zprava_Obrazek_Levo, Zprava_Minimalni_Sirka);

  int Pocet = 0;
  for (int i = 0; i < Pocet_Tlacitek_Zpravy; ++i) {
    R.Viditelne[i] = (Tlacitka & (1u << Tlacitka_Zpravy[i].Bit)) != 0;
    if (R.Viditelne[i]) ++Pocet;
  }
  std::array<bool, Pocet_Tlacitek_Zpravy> Storno{};
  Storno[3] = true;
  if ((Tlacitka & Tlacitko_Ne) && !(Tlacitka & Tlacitko_Storno)) Storno[1] = true;
  if (Tlacitka == Tlacitko_OK) Storno[2] = true;
  for (int i = 0; i < Pocet_Tlacitek_Zpravy && R.Esc < 0; ++i)
    if (Storno[i] && R.Viditelne[i]) R.Esc = i;

  Sirka = std::max(Sirka, Pocet * (Zprava_Tlacitko_Sirka + 4) + 4);
  const int Mezera = (Sirka - Pocet * Zprava_Tlacitko_Sirka) / (Pocet + 1);
  const int Vyska = Zprava_Text_Nahore + Vyska_Textu + Zprava_Tlacitko_Vyska + 40;
  R.Tlacitka_Nahore = Vyska - Zprava_Tlacitko_Vyska - 10;
  int k = 0;
  for (int i = 0; i < Pocet_Tlacitek_Zpravy; ++i) {
    if (!R.Viditelne[i]) continue;
    ++k;
    R.Tlacitka[i] = {(k - 1) * Zprava_Tlacitko_Sirka + k * Mezera, R.Tlacitka_Nahore,
                     Zprava_Tlacitko_Sirka, Zprava_Tlacitko_Vyska};
  }
  // The frame is the window system's and unknown before the window is shown, so the
  // client area is what gets centred.
  R.Okno = {Obrazovka.X + (Obrazovka.Sirka - Sirka) / 2, Obrazovka.Y + (Obrazovka.Vyska - Vyska) / 2,
            Sirka, Vyska};
  return R;
}

void Zrcadlit_Na_Chybovy_Vystup(const std::string& Text) {
  platforma::Zapsat_Chybovy_Vystup(Cp1250_Na_Utf8(Text) + '\n');
}

int32_t MessageDlgCZ(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                     int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund, int32_t Napoveda) {
  Napoveda_Kontext = Napoveda;
  const std::string Titulek = Titulek_Zpravy(Druh);
  Zrcadlit_Na_Chybovy_Vystup(Titulek.empty() ? Text : Utf8_Na_Cp1250(Titulek) + ": " + Text);

  // Without an application that draws windows there is no screen to show the box on:
  // the message has gone to standard error, and the box ends as its waiting time would,
  // or as closed.
  if (!Okna_K_Dispozici()) return Cekani_Sekund > 0 ? Vysledek_Po_Cekani : Vysledek_Storno;
  return Zobrazit_Zpravu(Text, Druh, Tlacitka, Vysledek_Po_Cekani, Cekani_Sekund);
}
