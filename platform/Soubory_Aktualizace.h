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

// Copies Z over Na: the content goes to a temporary file beside Na, readable by its
// owner alone until it is whole, that is then renamed over it, so Na is either the old
// or the whole new file. The copy gets Z's access bits, so it is no more readable than
// the original, and Z's time of last change. False on failure (Na is then unchanged).
// Bez_Odkazu: Z must be a regular file itself; a link under its name is refused, never
// followed.
bool Kopirovat_Soubor(const std::string& Z, const std::string& Na, bool Bez_Odkazu = false);

// Puts the bytes Obsah under the name Na the same way: a temporary file made
// exclusively beside Na (never through a link) and only its owner's while it is
// filled, given the access bits Prava before it gets its name, flushed, then renamed
// over Na (a link of that name is replaced, not followed). False on failure (Na is then
// unchanged).
bool Zapsat_Soubor_Nahradou(const std::string& Na, const std::string& Obsah, int Prava);

// The same for a file that holds a secret: the temporary file is its owner's alone from
// its first byte (on Windows an access list of the user alone). A file that was there
// keeps its access bits (its access list); a new one stays its owner's alone.
bool Zapsat_Soubor_Vlastnika(const std::string& Na, const std::string& Obsah);

// Access bits of a regular file (a link is not followed); -1 when there is none.
int Prava_Souboru(const std::string& Cesta);
// Access bits of a file the update makes new: read by everyone, written by its owner.
int Prava_Noveho_Souboru();
// The same bits with execute permission wherever read permission is granted.
int Prava_Spustitelne(int Prava);

// Reads a regular file, never through a link, of at most Limit bytes. 0 read; 1 cannot
// be opened or no regular file; 2 reading failed or the file is longer than Limit.
int Precist_Soubor_Bez_Odkazu(const std::string& Cesta, std::string& Obsah, int64_t Limit);

// A new directory inside Adresar that only its owner may enter; its path, empty on
// failure.
std::string Vytvorit_Soukromy_Adresar(const std::string& Adresar);

// Makes the directory Cesta new, only its owner's (rwx------; on Windows an access list
// of the user alone, which what is put into it inherits). An existing entry of the name
// is never taken over: 0 made; 1 the name is taken (a link or junction, even one that
// points nowhere, included); 2 another failure.
int Vytvorit_Novy_Soukromy_Adresar(const std::string& Cesta);

// Whether the entry itself is a symbolic link (on Windows any reparse point: a junction,
// a link to a file or folder); the link is not followed. False when there is none.
bool Je_Odkaz(const std::string& Cesta);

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

// A file that did not exist: made exclusively, never through a link. -1 when the name
// is taken or on any other failure.
int Vytvorit_Novy_Soubor(const std::string& Cesta);
// Closes the file; false when the last writes could not be completed.
bool Zavrit_Soubor(int Soubor);

}  // namespace platforma
