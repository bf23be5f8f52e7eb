#pragma once
// The benchmarks' databases on the throwaway server of scripts/mariadb.sh
// (127.0.0.1:3306, user trivasto/trivasto): made with the control tables at the start,
// dropped at the end.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sql/SQLUnit.h"

namespace bench {

inline const std::string kHost = "127.0.0.1";
inline const std::string kUzivatel = "trivasto";
inline const std::string kHeslo = "trivasto";
constexpr int32_t kPort = 3306;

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
  if (SQL_Otevrit(Relace, kHost, kUzivatel, kHeslo, Databaze, kPort, Chyba) != 0)
    Konec("cannot open " + Databaze + " on " + kHost + ": " + Chyba +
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
  const std::string Prikaz = "mariadb --no-defaults -h" + kHost + " -P" + std::to_string(kPort) +
                             " -u" + kUzivatel + " -p" + kHeslo + " " + Databaze +
                             " < " TRIVASTO_ZDROJ "/sql/trivasto.sql";
  if (std::system(Prikaz.c_str()) != 0) Konec("schema not loaded into " + Databaze);
}

inline void Zrusit(const std::string& Databaze) {
  TSQL Spravce;
  std::string Chyba;
  if (SQL_Otevrit(Spravce, kHost, kUzivatel, kHeslo, "trivasto", kPort, Chyba) == 0)
    SQL_Dotaz(Spravce, "drop database if exists " + Databaze);
  SQL_Zavrit(Spravce);
}

}  // namespace bench
