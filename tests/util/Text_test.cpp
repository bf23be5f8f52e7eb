#include "util/Text.h"

#include <gtest/gtest.h>

TEST(Text, CzechLettersRoundTripThroughCp1250) {
  const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy ŘÍŠE €";
  const std::string cp = Utf8_Na_Cp1250(utf8);
  EXPECT_EQ(cp.size(), 45u);  // one byte per character
  EXPECT_EQ(static_cast<unsigned char>(cp[1]), 0xF8);  // ř
  EXPECT_EQ(Cp1250_Na_Utf8(cp), utf8);
}

TEST(Text, EveryByteSurvivesRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8_Na_Cp1250(Cp1250_Na_Utf8(all)), all);
}

TEST(Text, UnmappableAndMalformedBecomeQuestionMark) {
  EXPECT_EQ(Utf8_Na_Cp1250("a\xE4\xB8\xAD" "b"), "a?b");        // a CJK character
  EXPECT_EQ(Utf8_Na_Cp1250("a\xC3"), "a?");                      // cut sequence
  EXPECT_EQ(Utf8_Na_Cp1250("\xFF\x80x"), "??x");                 // stray bytes
}

TEST(Text, UpperCaseIncludesCzechLetters) {
  EXPECT_EQ(Velka_Pismena(Utf8_Na_Cp1250("záloha data1 čřžšýáíéůúťďňě")),
            Utf8_Na_Cp1250("ZÁLOHA DATA1 ČŘŽŠÝÁÍÉŮÚŤĎŇĚ"));
  EXPECT_EQ(Mala_Pismena(Utf8_Na_Cp1250("ZÁLOHA Ů")), Utf8_Na_Cp1250("záloha ů"));
  EXPECT_EQ(Velka_Pismena(Utf8_Na_Cp1250("ß÷\"\\%")), Utf8_Na_Cp1250("ß÷\"\\%"));
}

TEST(Text, LiteralMacroGivesCp1250) {
  EXPECT_EQ(CZ("Spouštím časovač..."), Utf8_Na_Cp1250("Spouštím časovač..."));
}
