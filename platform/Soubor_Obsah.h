#pragma once
// Whole small files read and replaced in one piece (configuration and password
// files). Paths are cp1250 and leave as UTF-8. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>

// Reads at most Max bytes from the start of the file into Obsah and gives the file's
// size in Velikost. 0 read (Obsah may be shorter than Max and than the file when it
// shrank meanwhile); 1 no such file; 2 it cannot be read (no access, a directory,
// an I/O error).
int Precist_Zacatek_Souboru(const std::string& Cesta, size_t Max, std::string& Obsah,
                            int64_t& Velikost);

// Replaces the file's content so that a reader, or a crash at any moment, sees either
// the old or the whole new content: the new content goes to a temporary file in the
// same folder, is flushed to disk and renamed over the file. The file keeps its
// permissions (and its owner where allowed); a symbolic link keeps pointing at it and
// its target is replaced. When no temporary file can be made beside it (a folder the
// user may not write into), the file is rewritten in place. False on failure; the
// old content then stays.
bool Nahradit_Obsah_Souboru(const std::string& Cesta, const std::string& Obsah);

// Writes all of Data to the descriptor, going on after partial writes and signals.
// False when not everything could be written.
bool Zapsat_Cely_Obsah(int Soubor, const char* Data, size_t Delka);
inline bool Zapsat_Cely_Obsah(int Soubor, const std::string& Data) {
  return Zapsat_Cely_Obsah(Soubor, Data.data(), Data.size());
}
