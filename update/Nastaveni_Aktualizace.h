#pragma once
// Settings of the software update: section "Aktualizace" of Trivasto.ini in the
// program's directory. Read afresh on every use and never written back; a missing value
// is empty (the numbers take their defaults), and a source without a host simply does
// not answer.

#include <cstdint>
#include <string>

struct TNastaveni_Aktualizace {
  int32_t Heslo_Posun = 0;     // "Heslo posun": offset of the password encoding
  int32_t Heslo_Delitel = 1;   // "Heslo dělitel": its factor
  std::string Verejny_Klic;    // "Veřejný klíč": the publisher's minisign public key (base64 line)
  std::string IP_Sluzba;       // "IP služba": base address of the IP-information service
  // The two built-in update sources; passwords in their encoded form.
  std::string Zdroj1_Host;     // "Zdroj 1 host"
  std::string Zdroj1_IPv4;     // "Zdroj 1 IPv4": the same server by address
  std::string Zdroj1_User;     // "Zdroj 1 uživatel"
  std::string Zdroj1_Heslo;    // "Zdroj 1 heslo"
  std::string Zdroj2_Host;     // "Zdroj 2 host"
  std::string Zdroj2_User;     // "Zdroj 2 uživatel"
  std::string Zdroj2_Heslo;    // "Zdroj 2 heslo"
  // Limits of the FTP client; a value that is no positive number takes the default.
  int32_t FTP_Limit_Prikazu = 30;     // "FTP limit příkazu": seconds for one command (login, CWD, SIZE, ...)
  int32_t FTP_Limit_Vypisu = 120;     // "FTP limit výpisu": seconds for a whole listing with its size queries
  int32_t FTP_Limit_Prenosu = 900;    // "FTP limit přenosu": seconds for one download or upload
  int32_t FTP_Max_Vypis = 1048576;    // "FTP max. výpis": bytes of a name listing
  int32_t FTP_Max_Polozek = 10000;    // "FTP max. položek": names in a listing
  int32_t FTP_Max_Soubor = 67108864;  // "FTP max. soubor": bytes of a download whose size the server did not announce
  int32_t FTP_Limit_Aktualizace = 1800;  // "FTP limit aktualizace": seconds for one whole check or installation
  // FTP over TLS: explicit (AUTH TLS) for control and data, the server's certificate
  // checked against the CA file (empty: the system's CAs) and its host name.
  bool FTP_TLS = false;               // "FTP TLS": 1 requires it
  std::string FTP_CA_Soubor;          // "FTP CA soubor"
};

TNastaveni_Aktualizace Nacist_Nastaveni_Aktualizace();
