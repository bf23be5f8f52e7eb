#pragma once
// Shared by the database tests: the throwaway server of scripts/mariadb.sh (port 3306 of the
// loopback address in TRIVASTO_MARIADB_HOST, 127.0.0.1 when that is unset;
// user trivasto/trivasto, rights on trivasto%), a database of the test's own, and the
// client library loaded as the program loads it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "sql/SQLUnit.h"

namespace test {

// The shared server's address, as scripts/mariadb.sh chose it (bash scripts/mariadb.sh adresa).
inline std::string Adresa_Serveru() {
  const char* Adresa = std::getenv("TRIVASTO_MARIADB_HOST");
  return Adresa != nullptr && *Adresa != '\0' ? Adresa : "127.0.0.1";
}
inline const std::string kHost = Adresa_Serveru();
// Where a test's own listener (a server of its own on a free port, a silent port) is.
inline const std::string kLoopback = "127.0.0.1";
inline const std::string kUzivatel = "trivasto";
inline const std::string kHeslo = "trivasto";
constexpr int32_t kPort = 3306;

// The client library as the program loads it at start.
inline void Nacist_Knihovnu() {
  if (Knihovna_MySQL == nullptr || !MySQL_Pouzitelna()) MySQL_Nacist("");
  ASSERT_TRUE(MySQL_Pouzitelna()) << "client library " << MySQL_Jmeno_Knihovny << " not usable";
}

// Opens a session on the test server or fails the test with a hint.
inline void Otevrit(TSQL& Relace, const std::string& Databaze) {
  std::string Chyba;
  const int32_t r = SQL_Otevrit(Relace, kHost, kUzivatel, kHeslo, Databaze, kPort, Chyba);
  ASSERT_EQ(r, 0) << Chyba << " / " << SQL_Text_Chyby(Relace)
                  << " (is the test server up? bash scripts/mariadb.sh start)";
}

// The machine's command-line client on Databaze, as a tool's arguments.
inline std::vector<std::string> Klient(const std::string& Databaze, int32_t Port = kPort) {
  return {"/usr/bin/mariadb", "--no-defaults", "--default-character-set=utf8mb4", "-h" + kHost,
          "-P" + std::to_string(Port), "-u" + kUzivatel, "-p" + kHeslo, Databaze};
}

// The control tables of sql/trivasto.sql made in Databaze, through the command-line client.
inline void Nacist_Schema(const std::string& Databaze, int32_t Port = kPort) {
  ASSERT_EQ(Nastroj(Klient(Databaze, Port), 120, TRIVASTO_ZDROJ "/sql/trivasto.sql"), 0)
      << "sql/trivasto.sql into " << Databaze;
}

inline void Provest(TSQL& Relace, const std::string& Dotaz) {
  ASSERT_EQ(SQL_Dotaz(Relace, Dotaz), 0) << Dotaz << ": " << SQL_Text_Chyby(Relace);
}

inline std::string Hodnota(const TSQL& Relace, int32_t Radek, int32_t Sloupec) {
  std::string Text;
  return SQL_Hodnota(Relace, Radek, Sloupec, Text);
}

// A free loopback port. Listening: a client that connects is left waiting for a greeting
// that never comes (nothing accepts). Not listening: nobody is there. Closed with the object.
class Mlcici_Port {
 public:
  explicit Mlcici_Port(bool Naslouchat) : Soket_(Otevrit_Port(Naslouchat, Port_)) {}
  ~Mlcici_Port() { Zavrit(); }
  Mlcici_Port(const Mlcici_Port&) = delete;
  Mlcici_Port& operator=(const Mlcici_Port&) = delete;
  int32_t Port() const { return Port_; }
  // Stops listening: a client still waiting for the greeting is reset and gives up.
  void Zavrit() {
    Zavrit_Port(Soket_);
    Soket_ = -1;
  }

 private:
  int32_t Port_ = 0;
  intptr_t Soket_ = -1;
};

// Ends the server of a test by the pid in Pid_Soubor (nothing when it has none): asked
// first, killed when it is still there after Sekundy.
inline void Ukoncit_Server(const std::filesystem::path& Pid_Soubor, int Sekundy) {
  const std::string Pid = Precist(Pid_Soubor);
  if (!Pid.empty()) Ukoncit_Nastroj(std::stoll(Pid), Sekundy);
}

// Guards a call that must end by a time-out of its own. Should it still run after
// Sekundy (the time-out was lost), the guard says so on standard error and runs Uvolnit,
// which is to make the call return (wake a frozen server, close a silent listener): the
// test then fails at once with a clear message instead of hanging until CTest's limit.
// A call that does not return even then ends the process after as long again.
class Pojistka_Casu {
 public:
  Pojistka_Casu(int Sekundy, std::function<void()> Uvolnit)
      : Vlakno_([this, Sekundy, Uvolnit = std::move(Uvolnit)] {
          std::unique_lock<std::mutex> Zamek(Mutex_);
          if (Podminka_.wait_for(Zamek, std::chrono::seconds(Sekundy), [this] { return Hotovo_; }))
            return;
          Zasahla_ = true;
          std::fprintf(stderr, "the guarded call still runs after %d s: its time-out was lost\n",
                       Sekundy);
          Uvolnit();
          if (Podminka_.wait_for(Zamek, std::chrono::seconds(Sekundy), [this] { return Hotovo_; }))
            return;
          std::fprintf(stderr, "the guarded call did not return even then; giving up\n");
          std::abort();
        }) {}
  ~Pojistka_Casu() { Skoncit(); }
  Pojistka_Casu(const Pojistka_Casu&) = delete;
  Pojistka_Casu& operator=(const Pojistka_Casu&) = delete;

  // The call has returned: the guard ends. True when it had to step in.
  bool Skoncit() {
    {
      std::lock_guard<std::mutex> Zamek(Mutex_);
      Hotovo_ = true;
    }
    Podminka_.notify_all();
    if (Vlakno_.joinable()) Vlakno_.join();
    return Zasahla_;
  }

 private:
  std::mutex Mutex_;
  std::condition_variable Podminka_;
  bool Hotovo_ = false;
  bool Zasahla_ = false;
  std::thread Vlakno_;  // last: it starts once the rest is ready
};

// A database of this test program, made empty at set-up and dropped at the end, plus a
// session opened on it. Local-server lookups point at an empty folder, so a failed
// connection never starts anything on this machine.
class Databazovy_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Nacist_Knihovnu();
    Lokalni_Server_Adresare_Jednotek = {Bez_Jednotek.Text()};
    Databaze = "trivasto_test_" + std::to_string(Id_Procesu());
    TSQL Spravce;
    ASSERT_NO_FATAL_FAILURE(Otevrit(Spravce, "trivasto"));
    Provest(Spravce, "drop database if exists " + Databaze);
    Provest(Spravce, "create database " + Databaze + " character set cp1250");
    SQL_Zavrit(Spravce);
    ASSERT_NO_FATAL_FAILURE(Otevrit(Relace, Databaze));
  }

  void TearDown() override {
    SQL_Zavrit(Relace);
    TSQL Spravce;
    std::string Chyba;
    if (SQL_Otevrit(Spravce, kHost, kUzivatel, kHeslo, "trivasto", kPort, Chyba) == 0)
      SQL_Dotaz(Spravce, "drop database if exists " + Databaze);
    SQL_Zavrit(Spravce);
    SQL_Limit_Pripojeni = 10;
    SQL_Limit_Cteni = 30;
    SQL_Limit_Zapisu = 30;
  }

  Docasny_Adresar Bez_Jednotek;
  std::string Databaze;
  TSQL Relace;
};

}  // namespace test
