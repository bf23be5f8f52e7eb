#pragma once
// Trivasto.dat written the family's way: 32-bit little-endian words K, K + length, then
// code + i * K for the i-th character (cp1250, from 1), all modulo 2^32. A scrambling,
// not encryption: anyone who can read the file can recover the password.

#include <cstdint>
#include <string>

// The file's bytes for a cp1250 password with the key K.
std::string Obsah_Souboru_Hesla(const std::string& Heslo, uint32_t K);

// Writes Trivasto.dat of the program's folder (Cesta_Hesla) for the cp1250 password: the
// content goes to a new file beside it that only its owner may read until it is whole,
// then takes the name, so the old file stays whole when anything fails. A new file stays
// its owner's alone; a file that was there keeps its access bits. A read-only file, an
// empty password and one longer than 256 characters are refused. K is random. False with
// the reason (UTF-8) on failure.
bool Zapsat_Soubor_Hesla(const std::string& Heslo, std::string& Duvod);
