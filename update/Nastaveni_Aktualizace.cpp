/*
 * Reads the update section of the INI file into a fresh structure in one pass. Texts and the
 * password numbers are taken as they stand, while the FTP limits go through a filter that keeps
 * the structure's defaults unless the file gives a positive number. Key names are converted to
 * cp1250 before the lookup.
 */
#include "update/Nastaveni_Aktualizace.h"

#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "util/Text.h"

TNastaveni_Aktualizace Nacist_Nastaveni_Aktualizace() {
  TNastaveni_Aktualizace n;
  const TIniSoubor ini(Cesta_Ini());
  const std::string& s = CZ("Aktualizace");
  n.Heslo_Posun = ini.Cist_Cislo(s, CZ("Heslo posun"), 0);
  n.Heslo_Delitel = ini.Cist_Cislo(s, CZ("Heslo dělitel"), 1);
  n.Verejny_Klic = ini.Cist_Text(s, CZ("Veřejný klíč"), "");
  n.IP_Sluzba = ini.Cist_Text(s, CZ("IP služba"), "");
  n.Zdroj1_Host = ini.Cist_Text(s, CZ("Zdroj 1 host"), "");
  n.Zdroj1_IPv4 = ini.Cist_Text(s, CZ("Zdroj 1 IPv4"), "");
  n.Zdroj1_User = ini.Cist_Text(s, CZ("Zdroj 1 uživatel"), "");
  n.Zdroj1_Heslo = ini.Cist_Text(s, CZ("Zdroj 1 heslo"), "");
  n.Zdroj2_Host = ini.Cist_Text(s, CZ("Zdroj 2 host"), "");
  n.Zdroj2_User = ini.Cist_Text(s, CZ("Zdroj 2 uživatel"), "");
  n.Zdroj2_Heslo = ini.Cist_Text(s, CZ("Zdroj 2 heslo"), "");
  // The field's current value serves as the default, so it must still hold its initial value when
  // this runs. With 30 preset, an entry of 45 gives 45, while 0, -5 or a missing entry leaves 30.
  auto kladne = [&](const char* Klic, int32_t& Hodnota) {
    const int32_t v = ini.Cist_Cislo(s, Utf8_Na_Cp1250(Klic), Hodnota);
    if (v > 0) Hodnota = v;
  };
  kladne("FTP limit příkazu", n.FTP_Limit_Prikazu);
  kladne("FTP limit výpisu", n.FTP_Limit_Vypisu);
  kladne("FTP limit přenosu", n.FTP_Limit_Prenosu);
  kladne("FTP max. výpis", n.FTP_Max_Vypis);
  kladne("FTP max. položek", n.FTP_Max_Polozek);
  kladne("FTP max. soubor", n.FTP_Max_Soubor);
  kladne("FTP limit aktualizace", n.FTP_Limit_Aktualizace);
  // Any number other than 0 turns TLS on; a missing entry leaves it off.
  n.FTP_TLS = ini.Cist_Cislo(s, CZ("FTP TLS"), 0) != 0;
  n.FTP_CA_Soubor = ini.Cist_Text(s, CZ("FTP CA soubor"), "");
  return n;
}
