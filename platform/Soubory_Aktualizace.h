#pragma once
// File operations of the software update: file times, replacing copies, directory
// listings and removal, access bits, and files written piece by piece as a download
// arrives. Paths are cp1250 and leave as UTF-8. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Hodiny.h"

namespace platforma {

// Last-write time of a file in local calendar time, at the two-second resolution of
// the old DOS file times. False when there is no such entry.
bool Cas_Zmeny_Souboru(const std::string& Cesta, TMistni_Cas& Cas);

// Copies Z over Na: the content goes to a temporary file beside Na that is then renamed
// over it, so Na is either the old or the whole new file. The copy may be read and
// written by its owner and read by others; it is never executable. False on failure
// (Na is then unchanged).
bool Kopirovat_Soubor(const std::string& Z, const std::string& Na);

// Removes one file (or a symbolic link itself). False on failure.
bool Smazat_Soubor(const std::string& Cesta);

struct TPolozka_Adresare {
  std::string Nazev;     // cp1250
  bool Adresar = false;  // a real directory; a symbolic link counts as a file
};
// The entries of a directory except "." and "..". False when it cannot be read.
bool Cist_Adresar(const std::string& Cesta, std::vector<TPolozka_Adresare>& Polozky);

// Removes an empty directory. False on failure.
bool Odstranit_Adresar(const std::string& Cesta);

// What the old "normal" attribute meant: the owner may write the entry (and for a
// directory also list and enter it). False on failure.
bool Nastavit_Normalni(const std::string& Cesta);

// Adds execute permission wherever read permission is granted. False on failure.
bool Nastavit_Spustitelny(const std::string& Cesta);
bool Je_Spustitelny(const std::string& Cesta);

// A file written from its beginning: created, or emptied when it exists. -1 on failure.
int Vytvorit_Pro_Zapis(const std::string& Cesta);
// A file that did not exist: made exclusively, never through a link. -1 when the name
// is taken or on any other failure.
int Vytvorit_Novy_Soubor(const std::string& Cesta);
// Closes the file; false when the last writes could not be completed.
bool Zavrit_Soubor(int Soubor);

}  // namespace platforma
