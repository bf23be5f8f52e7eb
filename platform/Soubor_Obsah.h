#pragma once
// Whole small files read and changed in one piece (configuration and password files).
// Paths are cp1250 and leave as UTF-8. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Reads at most Max bytes from the start of the file into Obsah and gives the file's
// size in Velikost. 0 read (Obsah may be shorter than Max and than the file when it
// shrank meanwhile); 1 no such file; 2 it cannot be read (no access, a directory,
// an I/O error).
int Precist_Zacatek_Souboru(const std::string& Cesta, size_t Max, std::string& Obsah,
                            int64_t& Velikost);

// The same for a file that Upravit_Obsah_Souboru changes: the read waits (a few
// seconds at most) until no change of the file is under way, so it never sees a file
// rewritten half-way in place. After that wait it reads the file as it stands.
int Precist_Upravovany_Soubor(const std::string& Cesta, size_t Max, std::string& Obsah,
                              int64_t& Velikost);

// What a change decides when it has seen the file's content.
enum class TUprava {
  Zapsat,      // Nove is the file's new content
  Beze_Zmeny,  // nothing to write: success, the file stays untouched
  Odmitnout,   // no change is possible: failure, the file stays untouched
};
using TFunkce_Upravy = TUprava (*)(const std::string& Obsah, std::string& Nove, void* Data);
// Runs Uprava on Obsah with Nove emptied first; an exception it throws counts as
// Odmitnout. Both systems' writers call a change only through this.
TUprava Zavolat_Upravu(TFunkce_Upravy Uprava, void* Data, const std::string& Obsah,
                       std::string& Nove);

// Reads the whole file (a missing one as empty), lets Uprava make its new content and
// writes it, all under an exclusive lock that every change through this function
// takes, so that changes made by several processes at once follow one another and none
// is lost. False when the file could not be read (larger than Max, not a regular file,
// no access), when Uprava refused, when the file may not be written, or when its whole
// new content could not be written; the old content then stays byte for byte.
//
// How it is written:
// - normally the new content goes to a temporary file in the same folder, is flushed to
//   disk and renamed over the file, so a crash at any moment leaves the old or the new
//   content; the file keeps its permissions and its owner;
// - a file that nobody may write (no write permission bit, as a read-only file) or
//   that this user may not open for writing is left alone, even when its folder is
//   writable;
// - a symbolic link stays a link and its target gets the new content; a link whose
//   target does not exist yet creates that target (when its folder exists);
// - a file with several hard links, and a file whose folder takes no temporary file
//   (not writable, or full), is rewritten in place so that every name keeps it, and
//   only after room for the whole new content has been reserved on the disk;
// - a missing file is created with its whole content at once.
// An exception thrown by Uprava counts as Odmitnout.
bool Upravit_Obsah_Souboru(const std::string& Cesta, size_t Max, TFunkce_Upravy Uprava,
                           void* Data);
template <class TF>
bool Upravit_Obsah_Souboru(const std::string& Cesta, size_t Max, TF&& Uprava) {
  using TU = std::remove_reference_t<TF>;
  return Upravit_Obsah_Souboru(
      Cesta, Max,
      [](const std::string& Obsah, std::string& Nove, void* Data) {
        return (*static_cast<TU*>(Data))(Obsah, Nove);
      },
      const_cast<void*>(static_cast<const void*>(&Uprava)));
}

// Writes all of Data to the descriptor, going on after partial writes and signals.
// False when not everything could be written.
bool Zapsat_Cely_Obsah(int Soubor, const char* Data, size_t Delka);
inline bool Zapsat_Cely_Obsah(int Soubor, const std::string& Data) {
  return Zapsat_Cely_Obsah(Soubor, Data.data(), Data.size());
}
