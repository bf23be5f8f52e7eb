#pragma once
// The update object: the check against the update sources, the download and
// installation of newer files, and the per-computer update log uploaded to the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "update/FTP_Class.h"
#include "util/Datum.h"

class T_Aktualizace_Software;

// One entry of the update list.
struct T_Aktualizace_Software_Soubor {
  std::string Nazev;           // as in the server list (after the installation maps it: stored name)
  std::string Datum_Lokalni;   // "0000-00-00" when there is no local file
  std::string Datum_Server;
  int64_t Velikost_Lokalni = 0;
  int64_t Velikost_Server = -1;  // bytes the signed server list gives for the file; -1: none
  std::string Otisk;           // SHA-256 the signed server list gives for the file; empty: none
};
using T_Aktualizace_Software_Soubory = std::vector<T_Aktualizace_Software_Soubor>;

// One line of the server list or its local counterpart.
struct T_Soubor_Aktualizace {
  std::string Nazev;
  std::string Datum;
  int64_t Velikost = 0;
};
using T_Soubory_Aktualizace = std::vector<T_Soubor_Aktualizace>;

// The server list's line that binds a file to its bytes: "SHA-256 ", the file's SHA-256
// in lower-case hex, a blank and the name. It holds no "=", so the family's programs,
// which read only name=date lines, pass over it.
std::string Radek_Otisku(const std::string& Nazev, const std::string& Otisk);
// Reads such a line; false for any other line.
bool Cist_Radek_Otisku(const std::string& Radek, std::string& Nazev, std::string& Otisk);
// The line of a file's size in bytes: "SIZE ", the decimal number, a blank and the name.
std::string Radek_Velikosti(const std::string& Nazev, int64_t Velikost);
bool Cist_Radek_Velikosti(const std::string& Radek, std::string& Nazev, int64_t& Velikost);

// Whether a name may stand in the server list, on either system: no directory part, no
// "." or "..", no control byte, none of Windows' aliases (a trailing dot or blank, a
// stream "name:stream", a device name such as CON, NUL, COM1 with or without an
// extension, a short name such as TRIVAS~1.INI, a character Windows refuses), and none of
// the files the update must never replace: the settings Trivasto.ini, the password file
// Trivasto.dat, ftp.ini, the server list aktualizace.ini and any signature (.minisig).
bool Pripustny_Nazev(const std::string& Nazev);

// A notification of the installation; may be empty.
using TOznameni = std::function<void()>;

// Year-month-day of a date ("0000-00-00" when it cannot be taken apart), and that
// followed by a blank and the time of day.
std::string Datum_RRRR_MM_DD(TDatumCas Datum);
std::string Datum_Cas_RRRR_MM_DD(TDatumCas Hodnota);

// The update keeps its own records (the update log, the local aktualizace.ini with the
// last source, ftp.ini) in the application directory; a trial run may point them at a
// scratch folder instead (empty: the application directory again). Local files are
// always compared in the application directory.
void Nastavit_Adresar_Zaznamu(const std::string& Adresar);

// The update log: application directory/log/<computer>_ftp.log, cp1250, CR LF.
class T_Aktualizace_Software_Logovani {
 public:
  explicit T_Aktualizace_Software_Logovani(T_Aktualizace_Software* Vlastnik);
  virtual ~T_Aktualizace_Software_Logovani() = default;

  int Zahajit();                        // 0, or 1 when archiving the old file failed
  int Zapsat(const std::string& Zprava);  // 0 written; 1 no block; 2 cannot open; 3 write failed
  void Ukoncit();                       // ends the block and uploads the file
  std::string Nazev_Souboru_Logu() const;
  const std::string& Soubor_Logu() const { return Soubor_Logu_; }

  // External address and city from the IP-information service; both empty on failure.
  std::pair<std::string, std::string> Externi_IP();
  static std::string Hodnota_Klice(const std::string& Klic, const std::string& Text);

 private:
  int Otevrit();
  void Zavrit();
  bool Pripsat(const std::string& Radek);

  T_Aktualizace_Software* Vlastnik;  // not owned
  std::string Soubor_Logu_;
  int Textovy_Soubor = -1;           // open only while one line is written
};

class T_Aktualizace_Software : public T_FTP {
 public:
  explicit T_Aktualizace_Software(bool Zobrazit_Okno = true);
  ~T_Aktualizace_Software() override;

  // N > 0 files to update; 0 nothing newer; -1..-6 the server's update directory is
  // unusable; -7 the server list has no valid signature; -8 a library of the update
  // cannot be loaded (named in the log); -9 the list was signed before the newest one
  // accepted for Aplikace, or carries no signing time; -10 the list is not Aplikace's
  // (its trusted comment names another application or none); -11 the list names a file
  // that may not be installed; -100 no source; -200 no source answered; -301..-303
  // listing failed.
  virtual int Test_Aktualizace(const T_FTP_Loginy& Loginy, const std::string& Aplikace);

  // 0 nothing to do or finished; 100+c, 200+c, 300+c, 1..6 failures (see the log); 7 a
  // downloaded file failed its check. All or nothing: a failure puts back every file the
  // run had already replaced and removes what it added (Navrat_Selhal when that could not
  // be done whole); the finishing program starts only after a complete installation.
  int Aktualizuj(bool Ukoncit_Po_Spusteni, TOznameni Pri_Startu = {}, TOznameni Pred_Spustenim = {});
  bool Navrat_Selhal = false;

  static int Precist_Text_Ze_Souboru(const std::string& Soubor, std::string& Text);
  static std::string Datum_Souboru(const std::string& Soubor);
  static int Posledni_Server();
  static void Ulozit_Posledni_Server(int Index);
  static bool Jen_Jednou();
  static int Vytvorit_Adresar(const std::string& Cesta);
  static void Smazat_Adresar(const std::string& Cesta);

  T_FTP_Login Login;
  T_Aktualizace_Software_Soubory Soubory;
 private:
  // Puts back, newest first, the stored names of application directory A placed so far:
  // from backup folder B when a file of that name was there before, else by removing the
  // new file. Logs each failure and the outcome; true when all went back.
  bool Vratit_Zpet(const std::string& A, const std::string& B,
                   const std::vector<std::pair<std::string, bool>>& Umistene);

 public:
  std::unique_ptr<T_Aktualizace_Software_Logovani> Logovani;
};
