#pragma once
// What a running watchdog is doing, as it writes it whole into a file of its log folder
// at each check (JOB_stav.prom) and as Trivasto_aktualizace.exe stav reads it back. The
// file is in Prometheus' text format (UTF-8), so node_exporter's and windows_exporter's
// textfile collectors can take it as it stands.

#include <cstdint>
#include <string>

struct TStav_Hlidace {
  std::string Zaloha;             // the job (cp1250)
  std::string Pocitac;            // this computer (cp1250)
  int64_t Pid = 0;                // the watchdog's process id
  // sleduje (watching), ceka_na_databazi (the last check could not read the record),
  // server_bez_zapisu (the server read may not see the backup's writes: nothing is judged),
  // obnovuje (the backup it started is the run, no record of its own yet), vzdano (the
  // starts of this hang are used up), vzdalena (a remote job, only observed)
  std::string Stav;
  std::string Posledni_Aktivita;  // the run's last activity as its record has it (cp1250)
  int64_t Necinnost_s = -1;       // the run's idle seconds by the server; -1 unknown
  int64_t Limit_s = 0;            // the inactivity limit
  int64_t Sledovano_s = 0;        // how long the watchdog has watched the record unchanged
  std::string Procesy;            // the run's process ids ("1234, 1240")
  int Pokusy = 0;                 // starts of the present hang
  int64_t Kontrola_s = 0;         // the last check, seconds since 1970 (UTC)
  std::string Kontrola;           // the same as local time text ("2026-12-17 16:00:35")
};

// The file's name in the log folder Slozka (cp1250 path).
std::string Soubor_Stavu(const std::string& Slozka, const std::string& Zaloha);
// The file's text, and back. Stav_Z_Textu: false when the text is no such file.
std::string Stav_Na_Text(const TStav_Hlidace& S);
bool Stav_Z_Textu(const std::string& Text, TStav_Hlidace& S);
