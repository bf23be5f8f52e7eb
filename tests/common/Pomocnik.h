#pragma once
// Small helpers shared by the tests: a temporary folder removed afterwards, whole-file
// reads and writes, and cp1250 literals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace test {

// A fresh folder under $TMPDIR (or /tmp; on Windows the user's temporary folder),
// removed with everything in it at the end.
class Docasny_Adresar {
 public:
  Docasny_Adresar();
  ~Docasny_Adresar();
  Docasny_Adresar(const Docasny_Adresar&) = delete;
  Docasny_Adresar& operator=(const Docasny_Adresar&) = delete;
  const std::filesystem::path& Cesta() const { return cesta_; }
  std::string Text() const { return cesta_.string(); }  // UTF-8
  std::filesystem::path operator/(const std::string& jmeno) const { return cesta_ / jmeno; }

 private:
  std::filesystem::path cesta_;
};

std::string Precist(const std::filesystem::path& soubor);  // whole file, bytes
void Zapsat(const std::filesystem::path& soubor, const std::string& obsah);

// Waits until Podminka holds, for what another process does; the limit (seconds) only
// ends a broken test. Podminka is asked every Krok_ms milliseconds (more for one that
// costs Wine's display side or a server something). Whether it holds at the end.
bool Dockat(const std::function<bool()>& Podminka, int Sekund = 60, int Krok_ms = 10);

// What another process writes into Soubor (whole, through a rename), once it is there
// and can be read with something in it; empty when that takes longer than Sekund. Under
// Wine a file just renamed into place can for a moment be seen but not yet read.
std::string Dockat_Obsahu(const std::filesystem::path& Soubor, int Sekund = 60);

// Starts this test program again as a second process, in the folder Slozka, running only
// its disabled test PomocnyProces.DISABLED_<Test> (a helper the suite defines), as the
// watchdog starts programs. Its process id; 0 when it could not be started.
int64_t Spustit_Pomocny_Test(const std::filesystem::path& Slozka, const std::string& Test);

// This program's file name as the watchdog names the programs it ends ("X.EXE").
std::string Nazev_Programu_Testu();

}  // namespace test

namespace test {

// Trivasto.dat holding Heslo (cp1250), scrambled as the family's programs write it.
void Zapsat_Heslo(const std::filesystem::path& Soubor, const std::string& Heslo, int32_t K = 7);

}  // namespace test
