/*
 * Decides whether and where the installer's picture appears, and leaves the drawing to the
 * toolkit's Nakreslit_Obrazek.
 */
#include "update/Okno_Obrazku.h"

#include "ui/Aplikace.h"

// A 400 x 300 picture on a 1920 x 1080 screen goes to X 760, Y 240, so its lower edge is at 540.
TObdelnik Umisteni_Obrazku(const TObdelnik& Obrazovka, int Sirka, int Vyska) {
  return {Obrazovka.X + (Obrazovka.Sirka - Sirka) / 2, Obrazovka.Y + Obrazovka.Vyska / 2 - Vyska,
          Sirka, Vyska};
}

std::unique_ptr<TOkno_Obrazku> Ukazat_Obrazek(const TObrazek& Obrazek) {
  if (Obrazek.Prazdny() || !Okna_K_Dispozici()) return nullptr;
  return Nakreslit_Obrazek(Obrazek, Nazev_Aplikace() + ": instalace",
                           Umisteni_Obrazku(Obrazovka(), Obrazek.Sirka, Obrazek.Vyska));
}
