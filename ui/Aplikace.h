#pragma once
// The window system as the program uses it: the application object and its message
// loop, message processing inside long work, the screen, the mouse and the cursor.
// Drawn by Qt on Linux (Aplikace_Qt.cpp) and by Win32 on Windows (Aplikace_Win32.cpp).

#include <memory>
#include <string>
#include <vector>

#include "ui/Okno.h"

class TAplikace {
 public:
  // Argc and Argv are what the toolkit may see of the command line; Argc must outlive
  // the object. Without a display the windows are drawn offscreen unless the user chose
  // another way (on Linux: QT_QPA_PLATFORM).
  TAplikace(int& Argc, char** Argv);
  ~TAplikace();
  TAplikace(const TAplikace&) = delete;
  TAplikace& operator=(const TAplikace&) = delete;

  // Runs the message loop until Ukoncit_Smycku; gives the loop's exit code.
  int Smycka();

 private:
  struct TData;
  std::unique_ptr<TData> Data_;
};

// Windows can be made: an application object that draws them exists.
bool Okna_K_Dispozici();
// Nobody sees the windows (no display: offscreen drawing).
bool Bez_Obrazovky();
// Pending window messages (a timer tick among them) are handled now.
void Zpracovat_Zpravy();
// The message loop ends once the current message is handled.
void Ukoncit_Smycku();

// The primary screen and the part of it not taken by task bars; 800 x 600 without one.
TObdelnik Obrazovka();
TObdelnik Pracovni_Plocha();
// The work area (without task bars) of the monitor that shows most of Okno, or of the
// one nearest to it when none shows any of it; Pracovni_Plocha() when that cannot be told.
TObdelnik Pracovni_Plocha_Okna(const TObdelnik& Okno);
TBod Pozice_Mysi();

// The program's arguments as the application object got them, the program's own name
// first (UTF-8); empty without an application object.
std::vector<std::string> Argumenty_Aplikace();
// The program's name as its windows show it (UTF-8).
std::string Nazev_Aplikace();
void Nastavit_Nazev_Aplikace(const std::string& Nazev);

// The cursor over all windows of the program: Bez_Kurzoru_Aplikace when the windows use
// their own. The numbers are those of Qt's cursor shapes.
inline constexpr int Bez_Kurzoru_Aplikace = -1;
inline constexpr int Kurzor_Sipka = 0;
inline constexpr int Kurzor_Prace = 16;  // arrow with an hourglass: working, yet usable
int Kurzor_Aplikace();
void Nastavit_Kurzor_Aplikace(int Kurzor);

// The windows of the program that are visible and enabled are disabled until the
// returned object goes; Krome stays as it is.
class TZakazana_Okna {
 public:
  virtual ~TZakazana_Okna() = default;
};
std::unique_ptr<TZakazana_Okna> Zakazat_Okna(const TOkno* Krome);
