// Finding and starting the local server through a systemd unit written by the test.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

std::string Cp(const fs::path& Cesta) { return Utf8_Na_Cp1250(Cesta.string()); }

void Soubor(const fs::path& Cesta, const std::string& Obsah = "x", bool Spustitelny = false) {
  fs::create_directories(Cesta.parent_path());
  test::Zapsat(Cesta, Obsah);
  if (Spustitelny) fs::permissions(Cesta, fs::perms::owner_all, fs::perm_options::add);
}

class Lokalni : public ::testing::Test {
 protected:
  void SetUp() override {
    Puvodni = Lokalni_Server_Adresare_Jednotek;
    Puvodni_Znacka = Lokalni_Server_Znacka_Systemd;
    Puvodni_Systemctl = Lokalni_Server_Systemctl;
    // The first folder has no unit; the lookup goes on to the second.
    Lokalni_Server_Adresare_Jednotek = {Cp(T / "prazdne"), Cp(T / "jednotky")};
    // No systemd unless a test makes its mark, whatever runs this machine.
    Lokalni_Server_Znacka_Systemd = Cp(T / "systemd");
  }
  void TearDown() override {
    Lokalni_Server_Adresare_Jednotek = Puvodni;
    Lokalni_Server_Znacka_Systemd = Puvodni_Znacka;
    Lokalni_Server_Systemctl = Puvodni_Systemctl;
  }

  void Jednotka(const std::string& Radky) {
    Soubor(T / "jednotky/mysql.service", "[Unit]\nDescription=x\n\n[Service]\n" + Radky + "\n");
  }
  TLokalniSQLServer Najit() {
    TLokalniSQLServer S;
    S.Port = 99;
    S.MySQLd = "stare";
    Lokalni_Server_Najit(S);
    return S;
  }

  test::Docasny_Adresar T;
  TPoleString Puvodni;
  std::string Puvodni_Znacka;
  std::string Puvodni_Systemctl;
};

TEST_F(Lokalni, WithoutAUnitEverythingStaysEmptyAndNothingStarts) {
  const TLokalniSQLServer S = Najit();
  EXPECT_EQ(S.MySQLd, "");
  EXPECT_EQ(S.MySQLDump, "");
  EXPECT_EQ(S.My_Ini, "");
  EXPECT_EQ(S.Zakladni_Adresar, "");
  EXPECT_EQ(S.Datovy_Adresar, "");
  EXPECT_EQ(S.Port, 0);

  TSQL Relace;
  std::string Zprava;
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 1);
  EXPECT_EQ(Zprava, "MySQLd.exe =  - not exist...");
}

TEST_F(Lokalni, ProgramIsTakenFromTheExecStartLine) {
  const fs::path Program = T / "s mezerou/bin/mariadbd";
  Soubor(Program);
  const std::string P = Program.string();
  const std::string Bez_Mezery = (T / "bin/mariadbd").string();
  Soubor(Bez_Mezery);
  struct TPripad {
    std::string Radky;
    std::string Ocekavano;
  };
  const TPripad Pripady[] = {
      {"ExecStart=" + Bez_Mezery + " $MYSQLD_OPTS", Bez_Mezery},
      {"ExecStart=-" + Bez_Mezery, Bez_Mezery},
      {"ExecStart = " + Bez_Mezery + " --port=3306", Bez_Mezery},
      {"ExecStart=@\"" + P + "\" mariadbd --basedir=/usr", P},
      {"ExecStart='" + P + "'", P},
      {"ExecStart=/nowhere/mysqld\nExecStart=\nExecStart=" + Bez_Mezery, Bez_Mezery},
      {"# ExecStart=/nowhere/mysqld\nExecStartPre=/nowhere/pre\nExecStart=" + Bez_Mezery, Bez_Mezery},
      {"ExecStartPre=" + Bez_Mezery, ""},
      // Continued lines are one line.
      {"ExecStart=-\\\n    " + Bez_Mezery + " \\\r\n    --port=3306", Bez_Mezery},
      // A shell is no server program: alone, without its script, it ends at once.
      {"ExecStart=/bin/sh -c \"exec " + Bez_Mezery + "\"", ""},
      {"ExecStart=sh -c 'exec " + Bez_Mezery + "'", ""},
      {"ExecStart=/usr/bin/bash -c \\\n \"exec " + Bez_Mezery + "\"", ""},
  };
  for (const TPripad& Pripad : Pripady) {
    Jednotka(Pripad.Radky);
    EXPECT_EQ(Najit().MySQLd, Utf8_Na_Cp1250(Pripad.Ocekavano)) << Pripad.Radky;
  }
}

TEST_F(Lokalni, ProgramDumpAndOptionsFileAreLookedForBesideAndAbove) {
  // An installation in the family's layout: X/MySQL/Server/bin, the unit naming the
  // program without its extension.
  const fs::path Zaklad = T / "MySQL";
  const fs::path Bin = Zaklad / "Server/bin";
  Jednotka("ExecStart=\"" + (Bin / "mysqld").string() + "\" --defaults-file=x MySQL");

  // Nothing there yet: no program; dump and options are looked for in the unit's folder.
  Soubor(Bin / "mysqldump.exe");
  TLokalniSQLServer S = Najit();
  EXPECT_EQ(S.MySQLd, "");
  EXPECT_EQ(S.MySQLDump, Cp(Bin / "mysqldump.exe"));
  EXPECT_EQ(S.Zakladni_Adresar, "");

  // The program one level up with ".exe"; dump and options then follow its folder.
  Soubor(Zaklad / "Server/mysqld.exe");
  Soubor(Zaklad / "my.ini", "[mysqld]\nport=3310\n");
  S = Najit();
  EXPECT_EQ(S.MySQLd, Cp(Zaklad / "Server/mysqld.exe"));
  EXPECT_EQ(S.MySQLDump, "");
  EXPECT_EQ(S.My_Ini, Cp(Zaklad / "my.ini"));
  EXPECT_EQ(S.Port, 3310);
  EXPECT_EQ(S.Zakladni_Adresar, Cp(Zaklad));

  // ".exe" beside the unit's path wins over the parent; my.ini beside wins over above.
  Soubor(Bin / "mysqld.exe");
  Soubor(Bin / "my.ini", "[mysqld]\nport=3311\n");
  S = Najit();
  EXPECT_EQ(S.MySQLd, Cp(Bin / "mysqld.exe"));
  EXPECT_EQ(S.MySQLDump, Cp(Bin / "mysqldump.exe"));
  EXPECT_EQ(S.My_Ini, Cp(Bin / "my.ini"));
  EXPECT_EQ(S.Port, 3311);

  // The program exactly as named wins over everything.
  Soubor(Bin / "mysqld");
  EXPECT_EQ(Najit().MySQLd, Cp(Bin / "mysqld"));
}

TEST_F(Lokalni, OptionsFileGivesBaseAndDataDirectoriesThatExist) {
  const fs::path Bin = T / "MySQL/bin";
  Soubor(Bin / "mysqld");
  Jednotka("ExecStart=" + (Bin / "mysqld").string());
  fs::create_directories(T / "zaklad");
  fs::create_directories(T / "data");
  Soubor(Bin / "my.ini", "[client]\nport=1\n\n[MySQLd]\nbasedir = " + (T / "zaklad").string() +
                             "/\ndatadir=" + (T / "data").string() + "//\nport = 3307\n");
  TLokalniSQLServer S = Najit();
  EXPECT_EQ(S.Zakladni_Adresar, Cp(T / "zaklad"));
  EXPECT_EQ(S.Datovy_Adresar, Cp(T / "data"));
  EXPECT_EQ(S.Port, 3307);

  // Directories that do not exist are not taken; the base stays the one of the walk.
  Soubor(Bin / "my.ini", "[mysqld]\nbasedir=" + (T / "neni").string() + "\ndatadir=" +
                             (T / "neni2").string() + "\nport=x\n");
  S = Najit();
  EXPECT_EQ(S.Zakladni_Adresar, Cp(T / "MySQL"));
  EXPECT_EQ(S.Datovy_Adresar, "");
  EXPECT_EQ(S.Port, 0);
}

TEST_F(Lokalni, ProgramThatCannotBeStartedGives3) {
  const fs::path Program = T / "bin/mysqld";
  Soubor(Program, "not a program");  // exists, but has no execute right
  fs::permissions(Program, fs::perms::owner_read | fs::perms::owner_write);
  Jednotka("ExecStart=" + Program.string());
  TSQL Relace;
  std::string Zprava;
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 3);
  EXPECT_EQ(Zprava, "MySQLd.exe = " + Cp(Program) + " - not execute...");
  EXPECT_EQ(Relace.Lokalni_Server.MySQLd, Cp(Program));
}

// The unit Debian 12 installs (mariadb.service, whose alias mysql.service is a link).
class Debian : public Lokalni {
 protected:
  void SetUp() override {
    Lokalni::SetUp();
    fs::create_directories(T / "jednotky");
    fs::copy_file(TRIVASTO_ZDROJ "/tests/sql/mariadb.service", T / "jednotky/mariadb.service");
    fs::create_symlink("mariadb.service", T / "jednotky/mysql.service");
    // Stands in for the service manager's client, which needs a running systemd: it
    // keeps its arguments and answers with the code it is given.
    Soubor(T / "bin/systemctl",
           "#!/bin/sh\necho \"$@\" >>" + (T / "argumenty").string() + "\nexit $(cat " +
               (T / "kod").string() + ")\n",
           true);
    Lokalni_Server_Systemctl = Cp(T / "bin/systemctl");
  }
  std::string Argumenty() const { return test::Precist(T / "argumenty"); }

  TSQL Relace;
  std::string Zprava;
};

TEST_F(Debian, WithoutSystemdItsShellCommandIsNoServerAndNothingStarts) {
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 1);
  EXPECT_EQ(Zprava, "MySQLd.exe =  - not exist...");
  EXPECT_EQ(Relace.Lokalni_Server.MySQLd, "");
  EXPECT_EQ(Relace.Lokalni_Server.My_Ini, "");
  EXPECT_EQ(Relace.Lokalni_Server.Zakladni_Adresar, "");
  EXPECT_EQ(Argumenty(), "");
}

TEST_F(Debian, WithSystemdTheUnitThatMysqlServiceNamesIsStartedThroughIt) {
  fs::create_directories(T / "systemd");
  struct TPripad {
    const char* Kod;  // the manager's answer
    int Vysledek;
  };
  for (const TPripad& P : {TPripad{"0", 0}, TPripad{"1", 3}, TPripad{"4", 3}}) {
    SCOPED_TRACE(P.Kod);
    test::Zapsat(T / "kod", P.Kod);
    fs::remove(T / "argumenty");
    Zprava.clear();
    EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), P.Vysledek);
    EXPECT_EQ(Argumenty(), "start --no-block --no-ask-password mariadb.service\n");
    EXPECT_EQ(Zprava, P.Vysledek == 0 ? "" : "systemctl start mariadb.service - not execute...");
  }

  // No client of the manager: not started.
  Lokalni_Server_Systemctl = Cp(T / "bin/neni");
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 3);

  // A plain unit file (no alias) is started by its own name; without a unit, or with
  // the unit masked, nothing is asked for.
  Lokalni_Server_Systemctl = Cp(T / "bin/systemctl");
  test::Zapsat(T / "kod", "0");
  fs::remove(T / "jednotky/mysql.service");
  fs::copy_file(TRIVASTO_ZDROJ "/tests/sql/mariadb.service", T / "jednotky/mysql.service");
  fs::remove(T / "argumenty");
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 0);
  EXPECT_EQ(Argumenty(), "start --no-block --no-ask-password mysql.service\n");
  fs::remove(T / "argumenty");
  fs::remove(T / "jednotky/mysql.service");
  fs::create_symlink("/dev/null", T / "jednotky/mysql.service");
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 1);
  fs::remove(T / "jednotky/mysql.service");
  EXPECT_EQ(Lokalni_Server_Spustit(Relace, Zprava), 1);
  EXPECT_EQ(Argumenty(), "");
}

std::string Server_Program() {
  for (const char* p : {"/usr/sbin/mariadbd", "/usr/sbin/mysqld"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

// A second throwaway server on a spare loopback port, with its own empty data folder,
// that only the program starts (through the unit's script). Stopped at the end.
class Zastaveny_Server : public Lokalni {
 protected:
  void TearDown() override {
    // A server that was started but has not written its pid yet is waited for.
    for (int i = 0; i < 100 && Spusten && !fs::exists(T / "server.pid"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    test::Ukoncit_Server(T / "server.pid", 30);
    Lokalni::TearDown();
  }
  bool Spusten = false;  // the program started the unit's server
};

TEST_F(Zastaveny_Server, StoppedServerIsStartedAndThenReached) {
  test::Nacist_Knihovnu();
  const std::string Program = Server_Program();
  ASSERT_FALSE(Program.empty()) << "no MariaDB server program";
  const int32_t Port = test::Mlcici_Port(false).Port();
  fs::create_directories(T / "data/trivasto_lokalni");  // a folder is a database
  // The server trusts everyone (no grant tables) and ends by itself after two minutes
  // should the test not get to stop it.
  const fs::path Skript = T / "bin/mysqld";
  Soubor(Skript,
         "#!/bin/sh\nexec timeout 120 " + Program + " --no-defaults --datadir=" + (T / "data").string() +
             " --port=" + std::to_string(Port) + " --bind-address=127.0.0.1 --socket=" +
             (T / "server.sock").string() + " --pid-file=" + (T / "server.pid").string() +
             " --skip-grant-tables --innodb-buffer-pool-size=8M --log-error=" +
             (T / "server.err").string() + (getuid() == 0 ? " --user=root" : "") + "\n",
         true);
  Jednotka("ExecStart=-" + Skript.string() + " --ignored");

  TSQL Relace;
  std::string Chyba;
  const int32_t r = SQL_Otevrit(Relace, "127.0.0.1", "kdokoli", "cokoli", "trivasto_lokalni", Port, Chyba);
  Spusten = !Relace.Lokalni_Server.MySQLd.empty();
  ASSERT_EQ(r, 0) << Chyba << "\n" << test::Precist(T / "server.err");
  EXPECT_EQ(Relace.Lokalni_Server.MySQLd, Cp(Skript));  // the first attempt failed
  test::Provest(Relace, "select database(), @@port");
  EXPECT_EQ(test::Hodnota(Relace, 0, 0), "trivasto_lokalni");
  EXPECT_EQ(test::Hodnota(Relace, 0, 1), std::to_string(Port));
  SQL_Zavrit(Relace);
}

}  // namespace
