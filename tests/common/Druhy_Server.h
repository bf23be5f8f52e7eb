#pragma once
// A throwaway MariaDB server of one test alone (Linux), started and stopped by the test.

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "sql/SQL_Pomocnik.h"

namespace test {

// A throwaway server of this test alone (scripts/mariadb.sh with a data folder and a
// free loopback port of its own), with the user trivasto and the control tables in the
// database trivasto. Stopped, and woken first should the test have frozen it, at the end.
class Druhy_Server {
 public:
  Druhy_Server() : Port_(Mlcici_Port(false).Port()) {}
  // On the program's own port 3306 of the next loopback address free of a server.
  explicit Druhy_Server(int32_t Port) : Port_(Port) {}
  ~Druhy_Server() {
    if (const int64_t p = Pid(); p > 0) kill(static_cast<pid_t>(p), SIGCONT);
    Skript("stop");
  }
  // Further server options for its next start (TRIVASTO_MARIADB_VOLBY of the script).
  void Nastavit_Volby(const std::string& Volby) { Volby_ = Volby; }
  bool Start() { return Skript("start"); }
  bool Stop() { return Skript("stop"); }
  int32_t Port() const { return Port_; }
  int64_t Pid() const {
    const std::string Text = Precist(Adresar_ / "srv" / "mariadbd.pid");
    return Text.empty() ? 0 : std::atoll(Text.c_str());
  }
  // The loopback address it listens on, once started.
  std::string Adresa() const {
    std::string Text = Precist(Adresar_ / "srv" / "adresa");
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ')) Text.pop_back();
    return Text;
  }
  std::string Vystup() const { return Precist(Adresar_ / "skript.txt"); }
  // Statements run as the server's root (test::Jako_Root through its socket); with
  // Vysledek, what they print.
  bool Jako_Root(const std::string& Prikazy, std::string* Vysledek = nullptr) const {
    return test::Jako_Root(Prikazy, Prostredi(), Vysledek);
  }
  // The shell command that starts or stops this server.
  std::string Radek(const char* Prikaz) const {
    return Prostredi() + " TRIVASTO_MARIADB_VOLBY='" + Volby_ + "'" +
           " bash " TRIVASTO_ZDROJ "/scripts/mariadb.sh " + Prikaz + " >>" +
           (Adresar_ / "skript.txt").string() + " 2>&1";
  }

 private:
  // The variables that name this server to scripts/mariadb.sh.
  std::string Prostredi() const {
    return "TRIVASTO_MARIADB_DIR=" + (Adresar_ / "srv").string() + " TRIVASTO_MARIADB_PORT=" + std::to_string(Port_);
  }
  bool Skript(const char* Prikaz) { return std::system(Radek(Prikaz).c_str()) == 0; }

  Docasny_Adresar Adresar_;
  int32_t Port_;
  std::string Volby_;
};

}  // namespace test
