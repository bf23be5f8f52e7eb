#pragma once
// Authenticity of downloaded update files: minisign signatures checked with libsodium.
// The publisher signs every file with the standard minisign tool; NAME.minisig lies
// beside NAME. Both the legacy scheme ("Ed", the signature over the file) and the
// default prehashed scheme ("ED", over the file's BLAKE2b-512 hash) are accepted; the
// trusted comment must carry a valid global signature too.
//
// A signature vouches for one file name only: its trusted comment must hold
// "file:NAME" (what `minisign -S` writes by default) for exactly the name under which
// the file is installed or started, so a file the publisher signed under another name
// cannot be passed off as this one.

#include <string>

enum class TOvereni {
  Platny = 0,
  Spatny_Klic,         // the public key is no minisign key (also: empty setting)
  Chybi_Podpis,        // the signature file cannot be read
  Vadny_Podpis,        // the signature file is malformed
  Cizi_Klic,           // signed with another key (key id differs)
  Neplatny_Podpis,     // the file does not match its signature
  Neplatny_Komentar,   // the trusted comment does not match its signature
  Chybi_Soubor,        // the file itself cannot be read
  Cizi_Nazev,          // the signature was made for a file of another name
  Chybi_Otisk,         // the signed server list names no SHA-256 for the file
  Jiny_Otisk,          // the file's bytes are not the ones the signed server list names
  Chybi_Knihovna,      // the signature library cannot be loaded
};

// SHA-256 of the bytes as 64 lower-case hexadecimal digits; empty when the signature
// library cannot be loaded.
std::string Otisk_Sha256(const std::string& Obsah);

// Checks the bytes Obsah against the text of a signature file, for the file name Nazev
// (cp1250, no directory), with the public key given as the base64 line of a minisign
// public key file. Whoever acts on the result uses these very bytes. When the signature
// is valid and Komentar is given, it receives the trusted comment (UTF-8).
TOvereni Overit_Podpis_Obsahu(const std::string& Obsah, const std::string& Podpis,
                              const std::string& Nazev, const std::string& Verejny_Klic,
                              std::string* Komentar = nullptr);

// The value of the trusted comment's first tab-separated field "Klic:value" (Klic
// without the colon); false when the comment has no such field.
bool Pole_Komentare(const std::string& Komentar, const std::string& Klic, std::string& Hodnota);

// The same for a file and its signature file (paths, cp1250).
TOvereni Overit_Podpis(const std::string& Soubor, const std::string& Soubor_Podpisu,
                       const std::string& Nazev, const std::string& Verejny_Klic);

// Short Czech reason for the update log.
std::string Popis_Overeni(TOvereni Vysledek);
