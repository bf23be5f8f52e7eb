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

TEST(Text, StrictDecoderRefusesEveryMalformedSequence) {
  struct Pripad {
    const char* utf8;
    const char* cp1250;  // each malformed sequence is one '?'
    bool presne;
  };
  const Pripad pripady[] = {
      {"z\xC3\xA1loha ?", "z\xE1loha ?", true},                 // á, and a real '?'
      {"\xE2\x82\xAC", "\x80", true},                          // the euro sign, 3 bytes
      {"a\xE4\xB8\xAD" "b", "a?b", false},                      // valid, but not in cp1250
      {"\xF0\x9F\x98\x80", "?", false},                        // valid 4 bytes, not in cp1250
      {"..\xC0\xAF..\xC0\xAF" "X", "..??..??X", false},         // overlong '/'
      {"a\xC0\x80" "b", "a??b", false},                          // overlong NUL
      {"\xC1\xBF", "??", false},                                // overlong 2 bytes
      {"\xE0\x80\xAF", "???", false},                           // overlong 3 bytes
      {"\xF0\x80\x80\xAF", "????", false},                     // overlong 4 bytes
      {"\xED\xA0\x80" "x", "???x", false},                      // surrogate D800
      {"\xED\xBF\xBF", "???", false},                           // surrogate DFFF
      {"\xF4\x90\x80\x80", "????", false},                     // beyond U+10FFFF
      {"\xF5\x80", "??", false},                                // never a leading byte
      {"a\xC3", "a?", false},                                    // cut at the end
      {"\xE2\x82" "x", "?x", false},                             // cut inside: one '?'
      {"\xF0\x9F\x98" "\xC3\xA1", "?\xE1", false},              // cut, then a good á
      {"\xFF\x80x", "??x", false},                               // stray bytes
      {"\xC3\xC3\xA1", "?\xE1", false},                          // lead byte without its tail
  };
  for (const Pripad& p : pripady) {
    std::string cp;
    EXPECT_EQ(Utf8_Na_Cp1250_Presne(p.utf8, cp), p.presne) << p.utf8;
    EXPECT_EQ(cp, p.cp1250) << p.utf8;
    EXPECT_EQ(Utf8_Na_Cp1250(p.utf8), p.cp1250) << p.utf8;
  }
}

// An exact conversion gives back the very bytes it was made from: whatever decodes
// "exactly" in another spelling (an overlong form) would show here. Every sequence of
// two bytes, and of three and four bytes after the lead bytes with special ranges.
TEST(Text, ExactConversionRoundTripsForEverySequenceTried) {
  std::string cp;
  size_t presnych = 0;
  auto Zkusit = [&](const std::string& utf8) {
    if (!Utf8_Na_Cp1250_Presne(utf8, cp)) return;
    ++presnych;
    ASSERT_EQ(Cp1250_Na_Utf8(cp), utf8);
  };
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      Zkusit({static_cast<char>(a), static_cast<char>(b)});
      for (int lead : {0xE0, 0xE2, 0xED, 0xEF})
        Zkusit({static_cast<char>(lead), static_cast<char>(a), static_cast<char>(b)});
      for (int lead : {0xF0, 0xF4})
        Zkusit({static_cast<char>(lead), static_cast<char>(a), static_cast<char>(b), '\x80'});
    }
  // More than the pairs of ASCII characters: the cp1250 letters count as well.
  EXPECT_GT(presnych, 128u * 128u);
}

TEST(Text, ControlCharactersAreC0DelAndTheC1StandIns) {
  std::string ridici;
  for (int i = 0; i < 256; ++i)
    if (Je_Ridici_Znak(static_cast<char>(i))) ridici += static_cast<char>(i);
  std::string cekane;
  for (int i = 0; i < 0x20; ++i) cekane += static_cast<char>(i);
  cekane += "\x7F\x81\x83\x88\x90\x98";
  EXPECT_EQ(ridici, cekane);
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
