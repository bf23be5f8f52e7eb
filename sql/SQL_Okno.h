#pragma once
// The progress window of an SQL session: status texts that nest, the program's other
// windows disabled while it exists, and a cancel button guarded by a Yes/No question.
// Everything here does nothing while the session's Zobrazovat_Okno is false. The window
// is drawn by SQL_Okno_Qt.cpp or SQL_Okno_Win32.cpp.

#include <array>
#include <memory>
#include <string>

#include "ui/Aplikace.h"
#include "ui/Okno.h"

struct TSQL;

// How the window looks: borderless, 292 x 73 in the middle of the work area, one sunken
// panel filling it whose text is the status text, in the colour of button faces darkened
// by a tenth; with the cancel button 120 high.
inline constexpr int SQL_Okno_Sirka = 292;
inline constexpr int SQL_Okno_Vyska = 73;
inline constexpr int SQL_Okno_Vyska_Se_Stornem = 120;
inline constexpr TObdelnik SQL_Tlacitko_Storno = {195, 32, 75, 25};
inline constexpr int SQL_Tlacitko_Storno_Dole = 15;  // gap below the shown button

// Where the window stands in that work area.
TObdelnik SQL_Misto_Okna(const TObdelnik& Plocha);

// The drawing of the window.
class TSQLOkno_Kresba : public TOkno {
 public:
  // The panel's text (cp1250); a hidden window is shown, and drawn now.
  virtual void Ukazat_Text(const std::string& Text) = 0;
  // The window Vyska high, the cancel button shown at Tlacitko_Nahore, drawn now.
  virtual void Ukazat_Storno(int Vyska, int Tlacitko_Nahore) = 0;
  // The cancel button on the screen.
  virtual TObdelnik Tlacitko_Storno() const = 0;
};

// One window at a time (SQLOkno).
class TSQLOkno {
 public:
  TSQLOkno();
  ~TSQLOkno();

  void BitBtn_StornoClick();

  bool Storno = false;                 // the user confirmed the cancellation
  std::array<std::string, 101> Texty;  // status texts, position n for depth n (1 to 100)
  std::unique_ptr<TSQLOkno_Kresba> Kresba;
  std::unique_ptr<TZakazana_Okna> Zakazana_Okna;  // windows disabled by this window
};

// Made by the toolkit's file; the cancel button calls Okno.BitBtn_StornoClick.
std::unique_ptr<TSQLOkno_Kresba> Nakreslit_SQLOkno(TSQLOkno& Okno);

extern TSQLOkno* SQLOkno;  // the window while it exists

// Pushes a status text and shows it (the first one creates the window). A window that
// cannot be shown switches the display off for this session; the work goes on.
void SQL_Stav_Zobrazit(TSQL& SQL, const std::string& Text);
// Removes the top status text; the last one destroys the window.
void SQL_Stav_Skryt(TSQL& SQL);
// Makes the window taller and shows the cancel button.
void SQL_Storno_Zobrazit(TSQL& SQL);
// Replaces the text on show without pushing a new one.
void SQL_Stav_Prepsat(TSQL& SQL, const std::string& Text);
// True when the user confirmed the cancellation in the window.
bool SQL_Storno_Pozadovano(const TSQL& SQL);
// Clears a confirmed cancellation.
void SQL_Storno_Zrusit(TSQL& SQL);

// Modal Yes/No question with Czech captions. Druh 0 to 4 picks the title ("Varování",
// "Chyba", "Informace", "Potvrzení", none). Gives 6 for Yes, 7 for No, 0 when no window
// can be shown.
int SQL_Zprava(const std::string& Text, int Druh);
// The toolkit's part of it: true for Yes.
bool SQL_Otazka(const std::string& Text, int Druh);

// A colour component darkened by a tenth (rounded half to even), as the panel is.
int SQL_Ztmavit(int Slozka);

// Processes pending window messages (nothing without an application object).
void SQL_Zpracovat_Zpravy();
