#pragma once
// The family's shared configuration: records, process-wide globals, Trivasto.ini and
// the scrambled password file Trivasto.dat, both in the program's directory.

#include <cstdint>
#include <memory>
#include <string>

#include "config/Ini_Soubor.h"

struct TDatabaze {
  std::string Host;
  std::string User;
  std::string Heslo;
  std::string Database;
};

struct TIni {
  TDatabaze Databaze;
  std::string Update_Adresa;
  int32_t Min_Pocet_Zaloh = 0;
  int32_t Min_Pocet_Dnu_Zaloh = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Doba_Necinnosti = 0;  // minutes without activity before the watchdog acts (1 in it)
  int32_t Pocet_Pokusu = 3;     // starts the watchdog gives one hang of its job
  int32_t Pocet_Starych_Logu = 0;  // numbered old logs kept (10 in the watchdog); 0 all
  int32_t Stari_Logu_Dni = 0;      // numbered old logs older than this go (90 in it); 0 none
  int32_t Refresh = 0;
  std::unique_ptr<TIniSoubor> Ini_Soubor;  // open only while reading or writing
};

struct TZaloha {
  std::string pc;
  std::string data_name;
  std::string data_host;
  std::string zdroj;
  std::string cil;
  std::string spusteno;
  std::string ukonceno;
  std::string posledni_sms;
};

// The six programs of the family, chosen by the running executable's file name.
inline constexpr const char* APLIKACE_TRIVASTO = "TRIVASTO.EXE";
inline constexpr const char* APLIKACE_HLIDAC = "TRIVASTO_HLIDAC.EXE";
inline constexpr const char* APLIKACE_VELIKOST = "TRIVASTO_VELIKOST.EXE";
inline constexpr const char* APLIKACE_BOD_OBNOVY = "TRIVASTO_BOD_OBNOVY.EXE";
inline constexpr const char* APLIKACE_REZIDENT = "TRIVASTO_REZIDENT.EXE";
inline constexpr const char* APLIKACE_KONTROLOR = "TRIVASTO_KONTROLOR.EXE";
// The first four run per job (one window position and pair of logs per job).
bool Je_Aplikace_Pro_Zalohu(const std::string& Aplikace);

extern TIni Ini;
extern TZaloha Zaloha;
extern std::string Pocitac;
extern std::string Aplikace;
// Set by the watchdog's entry: the running program is the watchdog whatever its file is
// called, so it reads the watchdog's inactivity limit (its other roles follow the name).
extern bool Program_Je_Hlidac;

// Path of Trivasto.ini / Trivasto.dat in the program's directory.
std::string Cesta_Ini();
std::string Cesta_Hesla();

// An integer setting that may not be negative, as the programs read it: missing, no
// integer or negative gives Vychozi. Nothing is written back.
int32_t Cist_Nezaporne(const TIniSoubor& Soubor, const std::string& Sekce, const std::string& Klic,
                       int32_t Vychozi);

void Nacti_Ini(const std::string& Nazev_Zalohy);
std::string Nacti_Heslo();
void Nacti_Refresh();
void Uloz_Okno(const std::string& Nazev_Zalohy);
