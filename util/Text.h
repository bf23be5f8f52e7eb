#pragma once
// Texts of the program are std::string of code page 1250 bytes. The operating system
// speaks UTF-8: names, arguments and environment values are converted at that border
// and nowhere else.

#include <string>
#include <string_view>

// UTF-8 -> cp1250. A character that cp1250 cannot hold, and a malformed UTF-8
// sequence, become '?'.
std::string Utf8_Na_Cp1250(std::string_view utf8);

// cp1250 -> UTF-8. The five bytes without a cp1250 character (0x81, 0x83, 0x88,
// 0x90, 0x98) map to the C1 control of the same value, so every byte survives a
// round trip.
std::string Cp1250_Na_Utf8(std::string_view cp1250);

// Upper and lower case by the Czech locale: ASCII letters and the cp1250 letters
// with diacritics (á->Á, č->Č, ř->Ř, ů->Ů, ž->Ž, ...). Other bytes stay.
std::string Velka_Pismena(std::string_view cp1250);
std::string Mala_Pismena(std::string_view cp1250);
char Velke_Pismeno(char c);

// The system's own texts are written once as UTF-8 in the source and turned into
// cp1250 on first use: CZ("Spouštím časovač...") is a const std::string&.
#define CZ(utf8_literal)                                                          \
  ([]() -> const std::string& {                                                   \
    static const std::string cz_text_ = Utf8_Na_Cp1250(utf8_literal);            \
    return cz_text_;                                                              \
  }())
