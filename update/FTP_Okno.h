#pragma once
// The FTP client's progress window: a caption over a gauge on a raised panel, 240 x 60,
// no border, on top of other windows, centred horizontally with its top edge on the
// screen's middle line. Drawn by FTP_Okno_Qt.cpp or FTP_Okno_Win32.cpp.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/Okno.h"

struct T_FTP_Form_Rozvrzeni {
  TObdelnik Okno;      // on the screen
  TObdelnik Popisek;   // in the window; its width follows the text
  TObdelnik Ukazatel;  // in the window
};
// The layout on that screen for a caption font Vyska_Pisma high.
T_FTP_Form_Rozvrzeni Rozvrhnout_FTP_Form(const TObdelnik& Obrazovka, int Vyska_Pisma);

class T_FTP_Form_Kresba {
 public:
  virtual ~T_FTP_Form_Kresba() = default;
  // The caption (cp1250); gives its width as drawn.
  virtual int Nastavit_Text(const std::string& Text) = 0;
  virtual void Nastavit_Ukazatel(bool Videt, int Maximum, int Hodnota) = 0;
  // Shown and drawn now, or hidden.
  virtual void Ukazat(bool Videt) = 0;
};

class T_FTP_Form {
 public:
  static constexpr int Sirka = 240;
  static constexpr int Vyska = 60;

  T_FTP_Form();

  // Shows the window with Titulek (cp1250), or with Zkraceny when Titulek is too wide for
  // the panel, and a gauge up to Maximum (none for 0).
  void Zobrazit_Prubeh(const std::string& Titulek, const std::string& Zkraceny, int32_t Maximum);
  // Bytes transferred so far -> the gauge.
  void Posun(int64_t Prenoseno);
  void Skryt_Prubeh();

  bool Videt = false;
  bool Ukazatel_Videt = false;
  int Maximum = 1;
  int Hodnota = 0;
  std::unique_ptr<T_FTP_Form_Kresba> Kresba;
};

std::unique_ptr<T_FTP_Form_Kresba> Nakreslit_FTP_Form(T_FTP_Form& Okno);
