#pragma once
// The Czech message box: Czech title and button captions, the platform's standard
// icons and glyphs, and an optional waiting time after which it closes itself with a
// result chosen by the caller, so that a program running unattended is never held up.
// Every box also writes its title and text (UTF-8) to standard error, so a person who
// started the program from a shell, or a server without a display, sees the message.

#include <array>
#include <cstdint>
#include <string>

#include "ui/Okno.h"

// Message kinds (argument Druh); 4 and above: no title, no icon.
inline constexpr uint8_t Zprava_Varovani = 0;
inline constexpr uint8_t Zprava_Chyba = 1;
inline constexpr uint8_t Zprava_Informace = 2;
inline constexpr uint8_t Zprava_Potvrzeni = 3;

// Button set (argument Tlacitka): one bit per button. Bits 8, 9 and above 10 show nothing.
inline constexpr uint16_t Tlacitko_Ano = 1u << 0;
inline constexpr uint16_t Tlacitko_Ne = 1u << 1;
inline constexpr uint16_t Tlacitko_OK = 1u << 2;
inline constexpr uint16_t Tlacitko_Storno = 1u << 3;
inline constexpr uint16_t Tlacitko_Prerusit = 1u << 4;
inline constexpr uint16_t Tlacitko_Opakovat = 1u << 5;
inline constexpr uint16_t Tlacitko_Ignorovat = 1u << 6;
inline constexpr uint16_t Tlacitko_Vsechny = 1u << 7;
inline constexpr uint16_t Tlacitko_Napoveda = 1u << 10;

// Results (the dialog's modal result).
inline constexpr int32_t Vysledek_Zadny = 0;
inline constexpr int32_t Vysledek_OK = 1;
inline constexpr int32_t Vysledek_Storno = 2;  // also the close box
inline constexpr int32_t Vysledek_Prerusit = 3;
inline constexpr int32_t Vysledek_Opakovat = 4;
inline constexpr int32_t Vysledek_Ignorovat = 5;
inline constexpr int32_t Vysledek_Ano = 6;
inline constexpr int32_t Vysledek_Ne = 7;
inline constexpr int32_t Vysledek_Vsechny = 8;

// Shows Text (cp1250) modally and returns the button's result, Vysledek_Po_Cekani when
// Cekani_Sekund (> 0) ran out first, or 2 when the window was closed by its close box.
int32_t MessageDlgCZ(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                     int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund, int32_t Napoveda);

// Writes Text (cp1250) as one line to standard error. It never waits for the reader: a
// line the reader has no room for is dropped, and a reader that has gone away ends
// nothing, so a pipe nobody reads never holds the program up.
void Zrcadlit_Na_Chybovy_Vystup(const std::string& Text);

// Help context of the dialog opened last.
extern int32_t Napoveda_Kontext;

// The box's layout and rules, the same whichever toolkit draws it.
inline constexpr int Pocet_Tlacitek_Zpravy = 9;

struct TTlacitko_Zpravy {
  const char* Text;  // UTF-8 caption with its accelerator ('&')
  int32_t Vysledek;  // 0: the button closes nothing (help)
  int Bit;           // its bit in the button set
};
// BitBtn1..BitBtn9 in table order (also the tab order).
extern const std::array<TTlacitko_Zpravy, Pocet_Tlacitek_Zpravy> Tlacitka_Zpravy;

inline constexpr int Zprava_Obrazek_Levo = 8;  // Image1 left and top
inline constexpr int Zprava_Obrazek_Rozmer = 32;
inline constexpr int Zprava_Text_Levo = 56;
inline constexpr int Zprava_Text_Nahore = 16;
inline constexpr int Zprava_Tlacitko_Sirka = 85;
inline constexpr int Zprava_Tlacitko_Vyska = 25;
inline constexpr int Zprava_Minimalni_Sirka = 155;

// The title (UTF-8) of a kind; empty for 4 and above.
std::string Titulek_Zpravy(uint8_t Druh);
// The picture a kind shows: 0 information, 1 error, 2 warning, 3 question; -1 none.
int Obrazek_Zpravy(uint8_t Druh);
// The width the text wraps within on a screen that wide.
int Sirka_Textu_Zpravy(int Sirka_Obrazovky);
// The waiting time as a timer interval; 0: no waiting time.
int Cekani_Zpravy_ms(int32_t Cekani_Sekund);

struct TRozvrzeni_Zpravy {
  TObdelnik Okno;  // client area, centred on the screen
  TObdelnik Text;
  std::array<bool, Pocet_Tlacitek_Zpravy> Viditelne{};
  std::array<TObdelnik, Pocet_Tlacitek_Zpravy> Tlacitka{};  // of the visible buttons
  int Tlacitka_Nahore = 0;  // the top of every button, shown or not
  // The button Esc presses, -1: none. "Cancel" always; "No" when there is no "Cancel";
  // OK when it stands alone.
  int Esc = -1;
};
// The layout for a text of that size (wrapped already) and a button set.
TRozvrzeni_Zpravy Rozvrhnout_Zpravu(int Sirka_Textu, int Vyska_Textu, uint16_t Tlacitka,
                                    const TObdelnik& Obrazovka);

// Draws the box modally (the toolkit's part of MessageDlgCZ) and returns its result.
int32_t Zobrazit_Zpravu(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                        int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund);
