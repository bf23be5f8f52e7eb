#pragma once
// What the program's windows have in common, whichever toolkit draws them: colours,
// rectangles, and the main window as the start-up sequence sees it.

#include <string>

struct TBarva {
  int R = 0, G = 0, B = 0;
  bool operator==(const TBarva&) const = default;
};

struct TObdelnik {
  int X = 0, Y = 0, Sirka = 0, Vyska = 0;
  bool operator==(const TObdelnik&) const = default;
};

struct TBod {
  int X = 0, Y = 0;
  bool operator==(const TBod&) const = default;
};

// A top-level window. Texts are cp1250.
class TOkno {
 public:
  virtual ~TOkno() = default;

  virtual std::string Titulek() const = 0;
  virtual void Nastavit_Titulek(const std::string& Titulek) = 0;
  // Position of the frame's top-left corner and the size with the frame. The position
  // is the one the window has when shown normally, also while it is minimised or
  // maximised (Windows parks a minimised window at -32000).
  virtual TBod Pozice() const = 0;
  virtual void Presunout(int X, int Y) = 0;
  virtual TObdelnik Ramec() const = 0;
  virtual bool Je_Videt() const = 0;
  virtual void Zobrazit() = 0;
  virtual void Skryt() = 0;
  // Drawn now, not when the message loop gets to it.
  virtual void Prekreslit() = 0;
};
