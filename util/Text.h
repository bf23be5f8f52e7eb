#pragma once
// Texts of the program are std::string of code page 1250 bytes. The operating system
// speaks UTF-8: names, arguments and environment values are converted at that border
// and nowhere else.

#include <string>
#include <string_view>

// UTF-8 -> cp1250. A character that cp1250 cannot hold, and every malformed UTF-8
// sequence (an overlong form, a surrogate, a code point beyond U+10FFFF, a stray or
// missing continuation byte, a byte that never occurs in UTF-8), become one '?'.
std::string Utf8_Na_Cp1250(std::string_view utf8);
// The same conversion into cp1250; false when it was not exact, that is when some
// sequence was malformed or some character has no cp1250 form.
bool Utf8_Na_Cp1250_Presne(std::string_view utf8, std::string& cp1250);

// A control character: bytes below 0x20, 0x7F, and the five bytes without a cp1250
// character (0x81, 0x83, 0x88, 0x90, 0x98), which stand for C1 controls.
bool Je_Ridici_Znak(char c);
// An outside text (a database value, a library's or server's error text, a file name) as
// it may enter a log message: bytes below 0x20 but TAB, and 0x7F, become blanks, so the
// text can never start a line of its own. Every other byte stays.
std::string Bez_Ridicich_Znaku(std::string_view Text);

// cp1250 -> UTF-8. The five bytes without a cp1250 character (0x81, 0x83, 0x88,
// 0x90, 0x98) map to the C1 control of the same value, so every byte survives a
// round trip.
std::string Cp1250_Na_Utf8(std::string_view cp1250);

// Upper and lower case by the Czech locale: ASCII letters and the cp1250 letters
// with diacritics (á->Á, č->Č, ř->Ř, ů->Ů, ž->Ž, ...). Other bytes stay.
std::string Velka_Pismena(std::string_view cp1250);
// A name (cp1250) as the control database compares it: two names with the same key are
// one job there ("ZALOHA" and "Záloha" are; "ZALOHA" and "ZÁLOHA " too; "SKRIPT" and
// "ŠKRIPT" are not).
std::string Klic_Nazvu(std::string_view cp1250);
std::string Mala_Pismena(std::string_view cp1250);
char Velke_Pismeno(char c);

// The system's own texts are written once as UTF-8 in the source and turned into
// cp1250 on first use: CZ("Spouštím časovač...") is a const std::string&.
#define CZ(utf8_literal)                                                          \
  ([]() -> const std::string& {                                                   \
    static const std::string cz_text_ = Utf8_Na_Cp1250(utf8_literal);            \
    return cz_text_;                                                              \
  }())
