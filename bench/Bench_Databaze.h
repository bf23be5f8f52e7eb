#pragma once
// The benchmarks' databases on the throwaway server of scripts/mariadb.sh
// (127.0.0.1:3306 unless a benchmark names another, user trivasto/trivasto): made with the
// control tables at the start, dropped at the end.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sql/SQLUnit.h"

namespace bench {

// The server; a benchmark that uses another one (bench_dotaz) sets it before it connects.
inline std::string Host = "127.0.0.1";
inline int32_t Port = 3306;
inline const std::string kUzivatel = "trivasto";
inline const std::string kHeslo = "trivasto";

[[noreturn]] inline void Konec(const std::string& Zprava) {
  std::fprintf(stderr, "bench: %s\n", Zprava.c_str());
  std::exit(1);
}

// The client library as the program loads it; a failed connection never starts a server.
inline void Pripravit_Knihovnu() {
  Lokalni_Server_Adresare_Jednotek.clear();
  if (!MySQL_Pouzitelna()) MySQL_Nacist("");
  if (!MySQL_Pouzitelna()) Konec("client library " + MySQL_Jmeno_Knihovny + " not usable");
}

inline void Otevrit(TSQL& Relace, const std::string& Databaze) {
  std::string Chyba;
  if (SQL_Otevrit(Relace, Host, kUzivatel, kHeslo, Databaze, Port, Chyba) != 0)
    Konec("cannot open " + Databaze + " on " + Host + ": " + Chyba +
          " (is the test server up? bash scripts/mariadb.sh start)");
}

inline void Provest(TSQL& Relace, const std::string& Dotaz) {
  if (SQL_Dotaz(Relace, Dotaz) != 0) Konec(Dotaz + ": " + SQL_Text_Chyby(Relace));
}

// A fresh database with the control tables of sql/trivasto.sql.
inline void Vytvorit(const std::string& Databaze) {
  TSQL Spravce;
  Otevrit(Spravce, "trivasto");
  Provest(Spravce, "drop database if exists " + Databaze);
  Provest(Spravce, "create database " + Databaze + " character set cp1250");
  SQL_Zavrit(Spravce);
  const std::string Prikaz = "mariadb --no-defaults -h" + Host + " -P" + std::to_string(Port) +
                             " -u" + kUzivatel + " -p" + kHeslo + " " + Databaze +
                             " < " TRIVASTO_ZDROJ "/sql/trivasto.sql";
  if (std::system(Prikaz.c_str()) != 0) Konec("schema not loaded into " + Databaze);
}

inline void Zrusit(const std::string& Databaze) {
  TSQL Spravce;
  std::string Chyba;
  if (SQL_Otevrit(Spravce, Host, kUzivatel, kHeslo, "trivasto", Port, Chyba) == 0)
    SQL_Dotaz(Spravce, "drop database if exists " + Databaze);
  SQL_Zavrit(Spravce);
}

// A server of scripts/mariadb.sh by its folder (TRIVASTO_MARIADB_DIR): the loopback
// address it listens on, as the script noted it, its process and its port.
inline std::string Adresa_Serveru(const std::string& Adresar) {
  std::string Adresa;
  std::getline(std::ifstream(std::filesystem::path(Adresar) / "adresa"), Adresa);
  unsigned a = 0, b = 0, c = 0, d = 0;
  char Zbytek = 0;
  if (std::sscanf(Adresa.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &Zbytek) != 4 || a != 127 || b || c ||
      d > 255)
    Konec("no loopback address in " + Adresar + "/adresa");
  return Adresa;
}

inline int64_t Pid_Serveru(const std::string& Adresar) {
  std::ifstream f(std::filesystem::path(Adresar) / "mariadbd.pid");
  int64_t Pid = 0;
  if (!(f >> Pid) || Pid <= 0) Konec("no pid of the server in " + Adresar);
  return Pid;
}

// The --port=N the script started the server with.
inline int32_t Port_Serveru(int64_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/cmdline");
  std::string Volba;
  while (std::getline(f, Volba, '\0'))
    if (Volba.rfind("--port=", 0) == 0) return std::atoi(Volba.c_str() + 7);
  Konec("no --port of server " + std::to_string(Pid));
}

}  // namespace bench
