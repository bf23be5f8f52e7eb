#pragma once
// The installer's picture window, shown while the update works: the picture alone,
// borderless, on top of other windows, centred horizontally with its lower edge on the
// screen's middle line, captioned "<program>: instalace". Drawn by Okno_Obrazku_Qt.cpp
// or Okno_Obrazku_Win32.cpp.

#include <memory>
#include <string>

#include "ui/Obrazek.h"
#include "ui/Okno.h"

// The window goes when the object does.
class TOkno_Obrazku {
 public:
  virtual ~TOkno_Obrazku() = default;
};

// Shown and drawn now; none without windows or for an empty picture.
std::unique_ptr<TOkno_Obrazku> Ukazat_Obrazek(const TObrazek& Obrazek);

TObdelnik Umisteni_Obrazku(const TObdelnik& Obrazovka, int Sirka, int Vyska);

// The toolkit's part: the window at Misto, caption in UTF-8.
std::unique_ptr<TOkno_Obrazku> Nakreslit_Obrazek(const TObrazek& Obrazek, const std::string& Titulek,
                                                 const TObdelnik& Misto);
