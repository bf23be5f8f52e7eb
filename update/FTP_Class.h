#pragma once
// FTP client of the software update: one control connection per object (libcurl easy
// handle), logins read from INI sections with encoded passwords, listings split into
// files with sizes and directories, single-file download and upload with small result
// codes, and an optional borderless progress window.
//
// Remote names travel as UTF-8 on the wire; inside they are cp1250 like every text.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "update/FTP_Okno.h"

struct T_FTP_Login {
  std::string host;      // server host name or address
  std::string user;      // login name
  std::string password;  // plain text (decoded when read from a file)
  std::string address;   // remote directory entered after login
};
using T_FTP_Loginy = std::vector<T_FTP_Login>;

struct T_FTP_Soubor_Info {
  std::string Nazev;
  int64_t Velikost = 0;  // bytes; 0 for directories
};
using T_FTP_Soubory = std::vector<T_FTP_Soubor_Info>;

class T_FTP {
 public:
  explicit T_FTP(bool Zobrazit_Okno);
  virtual ~T_FTP();
  T_FTP(const T_FTP&) = delete;
  T_FTP& operator=(const T_FTP&) = delete;

  // 0 connected and in the login's directory; 1 no client could be made; 2 connecting
  // or logging in failed; 3 entering the directory failed (then disconnected).
  int Connect(const T_FTP_Login& Login);
  void Disconnect();
  bool Pripojeno() const { return Pripojeno_; }

  // 0 done; 1 no room for the list; 2 the listing failed (also: out of time, or more
  // bytes or names than the settings allow). Files with their sizes, or subdirectories
  // with size 0, of the current remote directory.
  int Seznam_Souboru(T_FTP_Soubory& Cil);
  int Seznam_Adresaru(T_FTP_Soubory& Cil);

  // 0 done, 1 failed (nothing is left of a failed download). Velikost scales the gauge
  // (0 hides it); Nejvic caps the file: the size the server announced for it, or -1 for
  // the "FTP max. soubor" setting. The local file is made new, never through a link.
  int Download(const std::string& Vzdaleny, const std::string& Lokalni, int64_t Velikost,
               int64_t Nejvic = -1);
  int Upload(const std::string& Lokalni, const std::string& Vzdaleny, int64_t Velikost);

  // Directory change on the open connection ("..": one level up). True when the server
  // accepted it.
  bool Zmenit_Adresar(const std::string& Adresar);
  // Makes a directory of that name in the current remote directory.
  bool Vytvorit_Vzdaleny_Adresar(const std::string& Adresar);

  static void Nacist_Loginy(const std::string& Soubor, const std::string& Sekce, T_FTP_Loginy& Cil);
  // Decoding with the offset and divisor of the "Aktualizace" settings.
  static std::string Dekodovat_Heslo(const std::string& Text);
  static std::string Dekodovat_Heslo(const std::string& Text, int32_t Posun, int32_t Delitel);
  static bool Je_V_Seznamu(const std::string& Nazev, const T_FTP_Soubory& Seznam);
  static std::string Zkratit_Cestu(const std::string& Text);

  // A deadline for everything from now on: no request runs past Sekund seconds from this
  // call (0: none again). A request that meets it fails as one that ran out of its own time.
  void Nastavit_Konec(int32_t Sekund);

  void Zobrazit_Prubeh(const std::string& Titulek, int32_t Maximum);
  void Skryt_Prubeh();

 protected:
  // The progress window, or none. Derived classes set it to none for a while to keep
  // a transfer quiet and put it back afterwards; the object owns Okno_Vlastni.
  T_FTP_Form* Okno = nullptr;

 private:
  struct TKlient;
  int Seznam(T_FTP_Soubory& Cil, bool Adresare);
  bool Obnovit_Klienta();
  void FTPWork(int64_t Prenoseno);  // bytes transferred so far -> the gauge

  std::unique_ptr<TKlient> FTP;               // the libcurl handle and its session state
  std::unique_ptr<T_FTP_Form> Okno_Vlastni;
  bool Pripojeno_ = false;
  bool Ma_Konec_ = false;
  std::chrono::steady_clock::time_point Konec_{};
};
