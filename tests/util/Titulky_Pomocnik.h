#pragma once
// Shared by the suites of the development environment's window on each window system.

#include <gtest/gtest.h>

#include <string>

#include "util/Rutiny.h"
#include "util/Text.h"

namespace test {

// The title of the window the suites make.
inline const std::string kTitulek_Prostredi = "Vývojové prostředí - projekt";

// While a top-level window titled kTitulek_Prostredi is there: that exact title, and
// nothing less, is the development environment; without a setting none runs.
inline void Zkontrolovat_Presny_Titulek() {
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250(kTitulek_Prostredi);
  EXPECT_TRUE(Bezi_Vyvojove_Prostredi());
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250("Vývojové prostředí");  // a part is not enough
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250("VÝVOJOVÉ PROSTŘEDÍ - PROJEKT");
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  Vyvojove_Prostredi_Titulek.clear();  // no setting: never running
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
}

// Once that window is gone, the title is no longer found.
inline void Zkontrolovat_Zavrene_Okno() {
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250(kTitulek_Prostredi);
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  Vyvojove_Prostredi_Titulek.clear();
}

}  // namespace test
