#pragma once
// Publishing an update: the server list of a folder of files, and minisign signatures
// of the list and of every file, made with the publisher's minisign secret key.

#include <string>
#include <vector>

// One file the list names.
struct TPublikovany_Soubor {
  std::string Nazev;  // cp1250
  std::string Datum;  // year-month-day of its last change
};

// Whether the minisign secret key file is protected by a password. False also when it
// cannot be read (Publikovat then says why).
bool Klic_Ma_Heslo(const std::string& Soubor_Klice);

// Writes Slozka/aktualizace.ini (CR LF): a line NAME=DATE for every file of the folder
// (its last change), then a line of its SHA-256 and one of its size for each, which the
// installation checks; then NAME.minisig beside every file and the list, as `minisign -S`
// writes them (the trusted comment names the file; the list's also the application
// Aplikace, "aplikace:NAME"). Signature files and the list itself are not listed; the
// finishing program aktualizace.dat must be there, and a file the server list may not
// name (Pripustny_Nazev) refuses the folder. Heslo unlocks a protected key. True when
// all is written; otherwise Chyba (cp1250) says why.
bool Publikovat(const std::string& Slozka, const std::string& Soubor_Klice, const std::string& Heslo,
                const std::string& Aplikace, std::vector<TPublikovany_Soubor>& Soubory, std::string& Chyba);
