// The built watchdog as a real process against a real control database: a program folder
// of its own with Trivasto.ini, Trivasto.dat, a stand-in backup application and copy tool.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <grp.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <utility>
#include <thread>

#include "app/Dotazy.h"
#include "app/Hlidac_Ocekavani.h"
#include "common/Druhy_Server.h"
#include "common/Pomocnik.h"
#include "common/Proces.h"
#include "config/Ini_Soubor.h"
#include "platform/Platforma.h"
#include "app/Slozka_Programu.h"
#include "app/Zastupce_Linux.h"
#include "util/Rutiny.h"
#include "util/Stav_Hlidace.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;

bool Bezi(int64_t Pid) { return fs::exists("/proc/" + std::to_string(Pid)); }

// A database server's name in the watchdog's lines: its host name and port.
std::string Jmeno_Serveru() {
  char Jmeno[256] = {};
  gethostname(Jmeno, sizeof Jmeno - 1);
  return std::string(Jmeno) + ":3306";
}

// A process this test started is gone once it has been reaped, which takes a moment.
bool Skoncil(int64_t Pid) {
  for (int i = 0; i < 100 && Bezi(Pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !Bezi(Pid);
}

class Hlidac_Proces : public test::Slozka_Programu {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Slozka_Programu::SetUp());
    Zapsat_Ini(0);
    // The backup application: hung when started by a test. Started again by the watchdog
    // it adds its arguments to spusteno.txt and ends its run in the control database; with
    // the mark "pomalu" beside it only after 45 s, as a backup slow to write its record.
    test::Zapsat(Adresar / "Trivasto.exe",
                 test::hlidac::Skript_Zalohy(
                     "printf '%s\\n' \"$#\" \"$@\" >> \"$D/spusteno.txt\"\n"
                     "if [ -e \"$D/pomalu\" ]; then\n"
                     "  sleep 45\n  " +
                     Klient() + " -e \"insert into trivasto_log (pc, data_name, spusteno, ukonceno, "
                                "id_procesu_trivasto, posledni_aktivita) select pc, data_name, now(), "
                                "now(), $$, now() from trivasto_log order by id desc limit 1\"\n"
                                "  exit 0\n"
                                "fi\n" +
                     Klient() + " -e \"update trivasto_log set ukonceno = now()\"\n"));
    chmod((Adresar / "Trivasto.exe").c_str(), 0755);
    fs::copy_file("/bin/sleep", Adresar / "RoboCopy.exe");
  }

  // A hung backup of the job (UTF-8) with its copy tool as its child: their ids.
  std::pair<int64_t, int64_t> Zaseknuta_Zaloha(const std::string& Zaloha) {
    return test::hlidac::Zaseknuta_Zaloha(Adresar, Utf8_Na_Cp1250(Zaloha), Procesy);
  }

  void TearDown() override {
    for (int64_t Pid : Procesy) kill(static_cast<pid_t>(Pid), SIGKILL);
    Slozka_Programu::TearDown();
  }

  std::string Klient() const {
    return "mariadb --no-defaults --default-character-set=utf8mb4 -h" + test::kHost +
           " -P3306 -utrivasto -ptrivasto " + Databaze;
  }
  // A statement given in UTF-8 through the command-line client.
  void Sql(const std::string& Dotaz) {
    const std::string Prikaz = Klient() + " -e " + "'" + Dotaz + "'";
    ASSERT_EQ(std::system(Prikaz.c_str()), 0) << Dotaz;
  }

  // Waits for the watchdog to end by itself; false when it is still running at the limit.
  static bool Dockat_Konce(QProcess& P, int Sekund) {
    return P.waitForFinished(Sekund * 1000) && P.exitStatus() == QProcess::NormalExit;
  }

  // Message parts of a log's lines, in UTF-8.
  std::vector<std::string> Log(const std::string& Zaloha_Utf8, const char* Druh) const {
    TPoleString Pole;
    Seznam_To_Pole(test::Precist(Log_Soubor(Zaloha_Utf8, Druh)), "\r\n", Pole, false);
    std::vector<std::string> Radky;
    for (const auto& R : Pole) Radky.push_back(Cp1250_Na_Utf8(R.size() > 25 ? R.substr(25) : R));
    return Radky;
  }

  // The job of this computer with a hung run of the ids P1 and P2 (UTF-8 name).
  void Zaseknuty_Beh(const std::string& Zaloha, int64_t P1, int64_t P2) {
    const std::string Pc8 = Cp1250_Na_Utf8(Pc);
    Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"" +
        Zaloha + "\", \"" + Pc8 + "\", \"/data\")");
    Sql("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, "
        "id_procesu_robocopy, posledni_aktivita) values (\"" + Pc8 + "\", \"" + Zaloha +
        "\", now(), " + std::to_string(P1) + ", " + std::to_string(P2) + ", now() - interval 1 hour)");
  }

  int64_t Spustit(const std::string& Program, const std::string& Parametry) {
    int64_t Pid = 0;
    EXPECT_TRUE(Spustit_Program((Adresar / Program).string(), Parametry, true, Pid));
    Procesy.push_back(Pid);
    return Pid;
  }

  // A watchdog of a remote job (lower-case ASCII name) whose run stays active, once it
  // is watching: its lookup line stands in the log.
  QProcess& Hlidajici(const std::string& Zaloha) {
    const std::string Share = "\\\\\\\\" + Cp1250_Na_Utf8(Pc) + "\\\\data";
    Sql("insert into trivasto (pc, data_name, data_host, zdroj) values "
        "(\"JINY\", \"" + Zaloha + "\", \"JINY\", \"" + Share + "\")");
    Sql("insert into trivasto_log (pc, data_name, posledni_aktivita) values "
        "(\"JINY\", \"" + Zaloha + "\", now() + interval 1 hour)");
    QProcess& Hlidac = Spustit_Hlidace(QString::fromStdString(Zaloha));
    const std::string Velke = Velka_Pismena(Zaloha);
    for (int i = 0; i < 200 && Log(Velke, "_OK.log").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Hlidac;
  }

  std::vector<int64_t> Procesy;
};

TEST_F(Hlidac_Proces, HungLocalBackupIsEndedAndStartedAgainUnderACzechName) {
  const auto [P1, P2] = Zaseknuta_Zaloha("záloha");
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
      "\", \"záloha\", \"" + Pc8 + "\", \"/data\")");
  // Ids in text columns, with blanks and a fraction, read as the server reads them.
  Sql("alter table trivasto_log modify id_procesu_trivasto varchar(20), "
      "modify id_procesu_robocopy varchar(20)");
  Sql("insert into trivasto_log (pc, data_name, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"záloha\", \" " + std::to_string(P1) +
      "\", \"" + std::to_string(P2) + ".0 \", now())");

  QProcess& P = Spustit_Hlidace(QString::fromUtf8("záloha"));
  ASSERT_TRUE(Dockat_Konce(P, 90)) << P.readAllStandardError().toStdString();
  EXPECT_EQ(P.exitCode(), 0);
  EXPECT_TRUE(Skoncil(P1));
  EXPECT_TRUE(Skoncil(P2));
  // Started again from the program's folder, the job name as one argument.
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nZÁLOHA\n");

  // File names in UTF-8, lines in cp1250, as the Windows program writes them.
  test::Provest(Relace, "select posledni_aktivita from trivasto_log");
  EXPECT_EQ(test::hlidac::Zpravy(test::Precist(Log_Soubor("ZÁLOHA", "_OK.log"))),
            test::hlidac::OK_Zaseknute_Zalohy(CZ("ZÁLOHA"), P1, P2, test::Hodnota(Relace, 0, 0)));
  EXPECT_FALSE(fs::exists(Log_Soubor("ZÁLOHA", "_ERRORS.log")));

  // The defaults written back, and the window position in the job's own section.
  EXPECT_EQ(test::Precist(Adresar / "Trivasto.ini"),
            test::hlidac::Ini_Po_Behu(Pc, Databaze, 0, CZ("ZÁLOHA"), 0, 0));
}

TEST_F(Hlidac_Proces, TwiceAsManyWatchdogsAsTheServerAdmitsAllWatchAndAHangAmongThemIsRecovered) {
  // One control database for a company's computers, whose backups all start at one hour:
  // the server admits 10 connections, and 20 watchdogs started in the same second watch
  // their runs on it. Nineteen runs are active, one has hung.
  constexpr int kPocet = 20;
  test::Druhy_Server Server(3306);
  Server.Nastavit_Volby("--max-connections=" + std::to_string(kPocet / 2));
  ASSERT_TRUE(Server.Start()) << Server.Vystup();
  const std::string Host = Server.Adresa();
  test::Zapsat(Adresar / "Trivasto.ini", test::hlidac::Ini_Pred_Behem(Pc, "trivasto", 1, Host));
  const std::string Klient_Serveru =
      "mariadb --no-defaults -h" + Host + " -P3306 -utrivasto -ptrivasto trivasto";
  auto Sql_Serveru = [&](const std::string& Dotaz) {
    ASSERT_EQ(std::system((Klient_Serveru + " -e '" + Dotaz + "'").c_str()), 0) << Dotaz;
  };
  // The backup the watchdog starts again writes a finished run of its job (its name is
  // its parameter), so its watchdog then ends with it.
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  test::Zapsat(Adresar / "Trivasto.exe",
               test::hlidac::Skript_Zalohy("printf '%s\\n' \"$#\" \"$@\" >> \"$D/spusteno.txt\"\n" +
                                           Klient_Serveru +
                                           " -e \"insert into trivasto_log (pc, data_name, spusteno, ukonceno, "
                                           "posledni_aktivita) values ('" + Pc8 + "', '$1', now(), now(), now())\"\n"));
  chmod((Adresar / "Trivasto.exe").c_str(), 0755);
  const auto [P1, P2] = Zaseknuta_Zaloha("VISI");
  std::vector<std::string> Zalohy;
  for (int i = 1; i < kPocet; ++i) Zalohy.push_back("F" + std::to_string(100 + i));
  for (const std::string& Z : Zalohy) {
    Sql_Serveru("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"" + Z +
                "\", \"" + Pc8 + "\", \"/data/" + Z + "\")");
    Sql_Serveru("insert into trivasto_log (pc, data_name, spusteno, posledni_aktivita) values (\"" + Pc8 +
                "\", \"" + Z + "\", now(), now() + interval 1 hour)");
  }
  Sql_Serveru("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
              "\", \"VISI\", \"" + Pc8 + "\", \"/data\")");
  Sql_Serveru("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, id_procesu_robocopy, "
              "posledni_aktivita) values (\"" + Pc8 + "\", \"VISI\", now(), " + std::to_string(P1) + ", " +
              std::to_string(P2) + ", now() - interval 1 hour)");

  const auto Start = std::chrono::steady_clock::now();
  QProcess& Visi = Spustit_Hlidace("VISI");
  std::vector<QProcess*> Ostatni;
  for (const std::string& Z : Zalohy) Ostatni.push_back(&Spustit_Hlidace(QString::fromStdString(Z)));

  // Watched for the limit (a minute) by its watchdog, ended and started once again,
  // never beside itself; its watchdog ends with the finished run.
  ASSERT_TRUE(test::Dockat([&] { return fs::exists(Adresar / "spusteno.txt"); }, 150, 100))
      << "the hung backup was not started again";
  const auto Obnoveno_s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_TRUE(Skoncil(P1));
  EXPECT_TRUE(Skoncil(P2));
  ASSERT_TRUE(Dockat_Konce(Visi, 60)) << Visi.readAllStandardError().toStdString();
  EXPECT_EQ(Visi.exitCode(), 0);
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nVISI\n");
  // Recovered one limit after its watch began, give or take the checks around it, not
  // after a start that waited for a connection.
  EXPECT_LE(Obnoveno_s, 2 * 60) << Obnoveno_s;

  // Every other watchdog watches on: none of its checks failed, so each has watched its
  // run unchanged since its first check, and its last check is fresh.
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const auto Sledujici_s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Start).count();
  const int64_t Ted_s = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  for (size_t i = 0; i < Zalohy.size(); ++i) {
    SCOPED_TRACE(Zalohy[i]);
    EXPECT_EQ(Ostatni[i]->state(), QProcess::Running);
    TStav_Hlidace S;
    ASSERT_TRUE(Stav_Z_Textu(test::Precist(Log_Soubor(Zalohy[i], "_stav.prom")), S));
    EXPECT_EQ(S.Stav, "sleduje");
    EXPECT_GE(S.Sledovano_s, Sledujici_s - 30);
    EXPECT_LE(Ted_s - S.Kontrola_s, 20);
    for (const std::string& R : Log(Zalohy[i], "_ERRORS.log"))
      EXPECT_EQ(R.find("Chyba při čtení"), std::string::npos) << R;
  }
  TSQL Relace_Serveru;
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace_Serveru, Host, test::kUzivatel, test::kHeslo, "trivasto", 3306, Chyba), 0) << Chyba;
  test::Provest(Relace_Serveru, "show global status like 'Max_used_connections'");
  std::cout << "connections at once at most: " << test::Hodnota(Relace_Serveru, 0, 1) << " of " << kPocet / 2
            << "; hang recovered after " << Obnoveno_s << " s\n";
  SQL_Zavrit(Relace_Serveru);
}

TEST_F(Hlidac_Proces, RecoveredHangRunsTheCommandOfTheIniWithTheEventsFields) {
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Zaseknuty_Beh("data", P1, P2);
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  const fs::path Vystup = Adresar / "udalost.txt";
  const std::string Klic = CZ("Příkaz při události") + "=printf '%s|%s|%s|%s\\n' \"$TRIVASTO_UDALOST\" "
                           "\"$TRIVASTO_ZALOHA\" \"$TRIVASTO_POCITAC\" \"$TRIVASTO_PROCESY\" >> '" +
                           Vystup.string() + "'\r\n";
  test::Zapsat(Adresar / "Trivasto.ini", test::hlidac::Ini_Pred_Behem(Pc, Databaze, 0) + Klic);

  QProcess& P = Spustit_Hlidace("data");
  ASSERT_TRUE(Dockat_Konce(P, 90)) << P.readAllStandardError().toStdString();
  EXPECT_TRUE(Skoncil(P1));
  EXPECT_EQ(test::Dockat_Obsahu(Vystup, 30),
            "1001|DATA|" + Pc8 + "|" + std::to_string(P1) + ", " + std::to_string(P2) + "\n");
  // Read, never written back: the key stands once, as the administrator wrote it.
  const std::string Ini = test::Precist(Adresar / "Trivasto.ini");
  EXPECT_EQ(Ini.find(Klic), Ini.rfind(Klic));
  EXPECT_NE(Ini.find(Klic), std::string::npos);
  EXPECT_FALSE(fs::exists(Log_Soubor("DATA", "_ERRORS.log")));
}

TEST_F(Hlidac_Proces, RenamedWatchdogKeepsTheLimitAndRestartsAHangOnceThoughTheNewRecordTakes45s) {
  // The 64-bit program beside the old one under a name of its own, and no limit written
  // yet: the watchdog's limit of one minute, so the restarted backup is left its time.
  fs::copy_file(Adresar / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac64.exe");
  std::string Ini = test::hlidac::Ini_Pred_Behem(Pc, Databaze, 0);
  Ini.erase(Ini.find("[" + Pc + " - TRIVASTO_HLIDAC.EXE]"));
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  test::Zapsat(Adresar / "pomalu", "");
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  const auto [P1, P2] = Zaseknuta_Zaloha("pomala");
  Zaseknuty_Beh("pomala", P1, P2);

  QProcess& P = Spustit_Hlidace("pomala", {}, {}, "Trivasto_hlidac64.exe");
  ASSERT_TRUE(Dockat_Konce(P, 180)) << P.readAllStandardError().toStdString();
  EXPECT_TRUE(Skoncil(P1));
  EXPECT_TRUE(Skoncil(P2));
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nPOMALA\n");  // started once
  TIniSoubor Soubor(Utf8_Na_Cp1250((Adresar / "Trivasto.ini").string()));
  EXPECT_EQ(Soubor.Cist_Text(Pc + " - TRIVASTO_HLIDAC.EXE", Utf8_Na_Cp1250("Doba nečinnosti"), "?"), "1");
  // Under its own name it keeps its own logs, as any program of the family does.
  const auto OK = test::hlidac::Zpravy(test::Precist(
      Adresar / "Log" / Pc8 / "TRIVASTO_HLIDAC64.EXE" / "TRIVASTO_HLIDAC64.EXE_OK.log"));
  EXPECT_EQ(std::count(OK.begin(), OK.end(), CZ("Spouštím aplikaci Trivasto.exe / POMALA")), 1) ;
  EXPECT_EQ(OK.back(), std::string(87, '='));
}

TEST_F(Hlidac_Proces, HungBackupOfAnotherUserIsNeitherEndedNorJoinedByASecond) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the watchdog as another user";
  // The watchdog runs as nobody from its folder, which is his; the hung backup is root's.
  for (const auto& Polozka : fs::recursive_directory_iterator(Adresar))
    ASSERT_EQ(lchown(Polozka.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(Adresar.c_str(), 65534, 65534), 0);
  fs::permissions(Adresar, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const auto [P1, P2] = Zaseknuta_Zaloha("cizi");
  Zaseknuty_Beh("cizi", P1, P2);

  QProcess& P = Spustit_Hlidace("cizi", [] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
  });
  for (int i = 0; i < 1200 && Log("CIZI", "_ERRORS.log").size() < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto Chyby = Log("CIZI", "_ERRORS.log");
  ASSERT_GE(Chyby.size(), 4u) << P.readAllStandardError().toStdString();
  EXPECT_EQ(Chyby[0], "Chyba ve funkci TerminateProcessByID č. 3...");
  EXPECT_EQ(Chyby[1], "Proces TRIVASTO.EXE (PID " + std::to_string(P1) +
                          ") zálohy CIZI nelze ukončit: přístup odepřen; zálohu znovu nespouštím...");
  EXPECT_EQ(Chyby[3], "Proces ROBOCOPY.EXE (PID " + std::to_string(P2) +
                          ") zálohy CIZI nelze ukončit: přístup odepřen; zálohu znovu nespouštím...");
  EXPECT_TRUE(Bezi(P1));
  EXPECT_TRUE(Bezi(P2));
  const auto OK = Log("CIZI", "_OK.log");
  ASSERT_GE(OK.size(), 6u);
  EXPECT_EQ(OK[3], "    -> ukončení aplikace Trivasto.exe: ERROR");
  EXPECT_EQ(OK[5], "    -> ukončení aplikace RoboCopy.exe: ERROR");
  EXPECT_EQ(std::count(OK.begin(), OK.end(), "Spouštím aplikaci Trivasto.exe / CIZI"), 0);
  EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt"));
  EXPECT_EQ(P.state(), QProcess::Running);  // the next check tries again
  // It tries at every check, and says so once per limit (here a minute): two more checks
  // add no line to either log.
  std::this_thread::sleep_for(std::chrono::seconds(25));
  EXPECT_EQ(Log("CIZI", "_ERRORS.log").size(), Chyby.size());
  EXPECT_EQ(Log("CIZI", "_OK.log").size(), OK.size());
  EXPECT_TRUE(Bezi(P1));
  EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt"));
}

TEST_F(Hlidac_Proces, RemoteJobEndsWithItsRunOrQuietlyWhenInactive) {
  const std::string Share = "\\\\\\\\" + Cp1250_Na_Utf8(Pc) + "\\\\data";
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values "
      "(\"JINY\", \"konec\", \"JINY\", \"" + Share + "\"), "
      "(\"JINY\", \"ticho\", \"JINY\", \"" + Share + "\")");
  Sql("insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) values "
      "(\"JINY\", \"konec\", now(), now()), "
      "(\"JINY\", \"ticho\", \"0000-00-00 00:00:00\", now() - interval 1 hour)");
  const int64_t P1 = Zaseknuta_Zaloha("ticho").first;
  Sql("update trivasto_log set id_procesu_trivasto = " + std::to_string(P1));

  QProcess& Konec = Spustit_Hlidace("konec");
  QProcess& Ticho = Spustit_Hlidace("ticho");
  ASSERT_TRUE(Dockat_Konce(Konec, 60));
  ASSERT_TRUE(Dockat_Konce(Ticho, 60));
  EXPECT_EQ(Konec.exitCode(), 0);
  EXPECT_EQ(Ticho.exitCode(), 0);
  EXPECT_TRUE(Bezi(P1));  // a remote job's processes are never touched

  EXPECT_EQ(test::hlidac::Zpravy(test::Precist(Log_Soubor("KONEC", "_OK.log"))),
            test::hlidac::OK_Ukoncene_Zalohy("KONEC"));
  EXPECT_EQ(test::hlidac::Zpravy(test::Precist(Log_Soubor("TICHO", "_OK.log"))),
            test::hlidac::OK_Start_A_Konec("TICHO"));
}

TEST_F(Hlidac_Proces, PausedComputerDoesNotMakeAHealthyBackupLookHung) {
  // The computer stands still (a virtual machine held by its host) longer than the limit
  // while the database server's clock runs on: both the watchdog and the backup, which
  // writes its activity every 15 s, are stopped for 65 s. Afterwards the record is idle
  // beyond the limit, but the watchdog watched nothing of those seconds: nothing is
  // ended, and the backup's next write shows it alive.
  Zapsat_Ini(1);
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"pauza\", \"" +
      Pc8 + "\", \"/data\")");
  Sql("insert into trivasto_log (pc, data_name, spusteno, posledni_aktivita) values (\"" + Pc8 +
      "\", \"pauza\", now(), now())");
  test::Zapsat(Adresar / "aktivni.sh", "#!/bin/sh\nwhile :; do " + Klient() +
                                           " -e \"update trivasto_log set posledni_aktivita = now()\"; "
                                           "sleep 15; done\n");
  chmod((Adresar / "aktivni.sh").c_str(), 0755);
  const int64_t Zaloha = Spustit("aktivni.sh", "");
  QProcess& H = Spustit_Hlidace("pauza");
  ASSERT_TRUE(test::Dockat([&] { return !Log("PAUZA", "_OK.log").empty(); }, 30, 50));
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const auto Hlidac_Pid = static_cast<pid_t>(H.processId());
  kill(Hlidac_Pid, SIGSTOP);
  kill(static_cast<pid_t>(Zaloha), SIGSTOP);
  std::this_thread::sleep_for(std::chrono::seconds(65));
  kill(Hlidac_Pid, SIGCONT);
  kill(static_cast<pid_t>(Zaloha), SIGCONT);
  std::this_thread::sleep_for(std::chrono::seconds(25));
  for (const std::string& R : Log("PAUZA", "_OK.log"))
    EXPECT_EQ(R.rfind("Aplikace TRIVASTO.EXE / PAUZA", 0), std::string::npos) << R;
  EXPECT_EQ(H.state(), QProcess::Running);
  EXPECT_TRUE(Bezi(Zaloha));
  Sql("update trivasto_log set ukonceno = now()");
  ASSERT_TRUE(Dockat_Konce(H, 30));
  EXPECT_EQ(H.exitCode(), 0);
  EXPECT_TRUE(Log("PAUZA", "_ERRORS.log").empty());
}

TEST_F(Hlidac_Proces, StatusToolShowsEachRunningWatchdogAndNoneOnceItIsGone) {
  Zapsat_Ini(60);
  fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_aktualizace.exe", Adresar / "Trivasto_aktualizace.exe");
  auto Stav = [&](std::string& Vystup) {
    const int Kod = test::Spustit_Program({(Adresar / "Trivasto_aktualizace.exe").string(), "stav"}, Adresar,
                                          Adresar / "out.txt", Adresar / "err.txt", 60);
    Vystup = test::Precist(Adresar / "out.txt");
    return Kod;
  };
  std::string Vystup;
  EXPECT_EQ(Stav(Vystup), 0);
  EXPECT_EQ(Vystup, "Žádný hlídač tu neběží.\n");

  QProcess& H = Hlidajici("stav1");
  const fs::path Soubor = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE" / "STAV1_stav.prom";
  ASSERT_TRUE(test::Dockat([&] { return fs::exists(Soubor); }, 30, 50));
  EXPECT_NE(test::Precist(Soubor).find("# TYPE trivasto_hlidac_info gauge\n"), std::string::npos);
  EXPECT_EQ(Stav(Vystup), 0);
  const std::string Zacatek = "STAV1: PID " + std::to_string(H.processId()) + ", vzdalena, poslední aktivita ";
  EXPECT_EQ(Vystup.rfind(Zacatek, 0), 0u) << Vystup;
  EXPECT_NE(Vystup.find(", limit 3600 s, procesy 0, 0, poslední kontrola 20"), std::string::npos) << Vystup;
  EXPECT_EQ(std::count(Vystup.begin(), Vystup.end(), '\n'), 1);

  // Killed, it leaves its file behind: that watchdog is not shown as running.
  H.kill();
  ASSERT_TRUE(H.waitForFinished(10000));
  ASSERT_TRUE(fs::exists(Soubor));
  EXPECT_EQ(Stav(Vystup), 0);
  EXPECT_EQ(Vystup, "Žádný hlídač tu neběží.\n");
}

TEST_F(Hlidac_Proces, DryRunOfACheckJudgesTheRecordsProcessesAndEndsNothing) {
  Zapsat_Ini(1);
  fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_aktualizace.exe", Adresar / "Trivasto_aktualizace.exe");
  auto Kontrola = [&](const std::string& Zaloha, std::string& Vystup) {
    const int Kod = test::Spustit_Program({(Adresar / "Trivasto_aktualizace.exe").string(), "kontrola", Zaloha},
                                          Adresar, Adresar / "out.txt", Adresar / "err.txt", 60);
    Vystup = test::Precist(Adresar / "out.txt");
    return Kod;
  };
  std::string Vystup;
  EXPECT_EQ(Kontrola("nikde", Vystup), 1);
  EXPECT_EQ(Vystup, "Záloha NIKDE počítače " + Cp1250_Na_Utf8(Pc) + " v řídicí databázi není.\n");

  // A hung run of this computer whose record names its backup and, as its copy tool,
  // another job's copy tool: the first is the run's, the second is not.
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  const auto [J1, J2] = Zaseknuta_Zaloha("jina");
  Zaseknuty_Beh("data", P1, J2);
  EXPECT_EQ(Kontrola("Data", Vystup), 0) << Vystup;
  const std::vector<std::string> Ocekavane = {
      "TRIVASTO.EXE PID " + std::to_string(P1) +
          ": je procesem běhu: Trivasto.exe této zálohy, běží od dřív než běh nebo jeho poslední aktivita\n",
      "ROBOCOPY.EXE PID " + std::to_string(J2) + ": není procesem běhu: spustila ho jiná běžící záloha\n",
      "Server řídící databáze " + Jmeno_Serveru() + ": přijímá zápisy\n",
      "Hlídač zálohy neběží: posouzeno, jako by záznam sledoval beze změny celý limit.\n",
      "Hlídač by teď: ukončil by TRIVASTO.EXE PID " + std::to_string(P1) +
          " a spustil zálohu znovu (1. pokus z 3).\n"};
  for (const std::string& Radek : Ocekavane) EXPECT_NE(Vystup.find(Radek), std::string::npos) << Radek << Vystup;
  EXPECT_NE(Vystup.find("Nečinnost 36"), std::string::npos) << Vystup;
  // Nothing ended, nothing started.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int64_t Pid : {P1, P2, J1, J2}) EXPECT_TRUE(Bezi(Pid)) << Pid;
  EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt"));

  // Its watchdog runs and has just begun to watch: it would wait.
  QProcess& H = Spustit_Hlidace("data");
  const fs::path Soubor = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE" / "DATA_stav.prom";
  ASSERT_TRUE(test::Dockat([&] { return fs::exists(Soubor); }, 30, 50));
  EXPECT_EQ(Kontrola("data", Vystup), 0) << Vystup;
  EXPECT_NE(Vystup.find("Hlídač zálohy běží (PID " + std::to_string(H.processId()) + ", sleduje)"),
            std::string::npos) << Vystup;
  EXPECT_NE(Vystup.find("Hlídač by teď: zatím nic: záznam je nečinný, ale hlídač ho sleduje beze změny teprve "),
            std::string::npos) << Vystup;

  // The run's activity now: nothing to do.
  Sql("update trivasto_log set posledni_aktivita = now()");
  EXPECT_EQ(Kontrola("data", Vystup), 0);
  EXPECT_NE(Vystup.find("Hlídač by teď: nic: běh je činný.\n"), std::string::npos) << Vystup;
  for (int64_t Pid : {P1, P2, J1, J2}) EXPECT_TRUE(Bezi(Pid)) << Pid;
}

TEST_F(Hlidac_Proces, SecondCopyForTheSameJobEndsWithoutALine) {
  Zapsat_Ini(60);
  QProcess& Prvni = Hlidajici("dvakrat");
  ASSERT_EQ(Log("DVAKRAT", "_OK.log").size(), 1u);

  QProcess& Druhy = Spustit_Hlidace("dvakrat");
  ASSERT_TRUE(Dockat_Konce(Druhy, 20));
  EXPECT_EQ(Druhy.exitCode(), 0);
  EXPECT_EQ(Log("DVAKRAT", "_OK.log").size(), 1u);
  EXPECT_TRUE(Log("DVAKRAT", "_ERRORS.log").empty());
  EXPECT_EQ(Prvni.state(), QProcess::Running);

  // Under another file name (the 64-bit copy beside it) it is the job's watchdog all the
  // same: it ends at once and writes nothing, not even into logs of its own name.
  fs::copy_file(Adresar / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac64.exe");
  QProcess& Prejmenovany = Spustit_Hlidace("dvakrat", {}, {}, "Trivasto_hlidac64.exe");
  ASSERT_TRUE(Dockat_Konce(Prejmenovany, 20));
  EXPECT_EQ(Prejmenovany.exitCode(), 0);
  EXPECT_FALSE(fs::exists(Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC64.EXE" / "DVAKRAT_OK.log"));
  EXPECT_EQ(Log("DVAKRAT", "_OK.log").size(), 1u);
  EXPECT_EQ(Prvni.state(), QProcess::Running);
}

// The watchdog never updates itself: between its checks it holds the client library
// of the database, and neither the update's FTP/HTTP client nor its signature library.
TEST_F(Hlidac_Proces, WatchingWatchdogHoldsNeitherLibraryOfTheUpdate) {
  QProcess& Hlidac = Hlidajici("pamet");
  ASSERT_EQ(Log("PAMET", "_OK.log").size(), 1u);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // past its first check
  ASSERT_EQ(Hlidac.state(), QProcess::Running);

  const std::string Mapy = test::Precist("/proc/" + std::to_string(Hlidac.processId()) + "/maps");
  EXPECT_NE(Mapy.find("/libmariadb.so"), std::string::npos) << Mapy;
  EXPECT_EQ(Mapy.find("/libcurl"), std::string::npos);
  EXPECT_EQ(Mapy.find("/libsodium"), std::string::npos);
}

TEST_F(Hlidac_Proces, FailuresAtStartAndLookupAreLoggedAndEndTheProgram) {
  // No job of that name: the lookup's line, then the end two seconds later.
  QProcess& Nenalezena = Spustit_Hlidace("nikde");
  ASSERT_TRUE(Dockat_Konce(Nenalezena, 30));
  EXPECT_EQ(Nenalezena.exitCode(), 4);
  const auto Chyby = test::hlidac::Zpravy(test::Precist(Log_Soubor("NIKDE", "_ERRORS.log")));
  ASSERT_EQ(Chyby.size(), 1u);
  EXPECT_EQ(Chyby[0].rfind(test::hlidac::Nenalezena(Databaze), 0), 0u) << Cp1250_Na_Utf8(Chyby[0]);
  EXPECT_EQ(test::hlidac::Zpravy(test::Precist(Log_Soubor("NIKDE", "_OK.log"))),
            test::hlidac::OK_Start_A_Konec("NIKDE"));

  // No database name: no connection is tried; the opening's own text stands in the line.
  // The event of the failed start reaches the command (the only key of the file).
  const fs::path Vystup = Adresar / "udalost.txt";
  test::Zapsat(Adresar / "Trivasto.ini",
               "[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" + CZ("Příkaz při události") +
                   "=printf '%s|%s|%s' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_ZALOHA\" \"$TRIVASTO_TEXT\" > '" +
                   Vystup.string() + "'\r\n");
  QElapsedTimer Hodiny;
  Hodiny.start();
  QProcess& Bez_Db = Spustit_Hlidace("bezdb");
  ASSERT_TRUE(Dockat_Konce(Bez_Db, 30));
  EXPECT_GE(Hodiny.elapsed(), 4900);  // the message closes itself after 5 seconds
  EXPECT_EQ(Bez_Db.exitCode(), 3);
  EXPECT_NE(Bez_Db.readAllStandardError().toStdString().find(
                "Chyba: Řídící databázi \"\" se nepodařilo otevřít..."),
            std::string::npos);
  EXPECT_EQ(test::hlidac::Zpravy(test::Precist(Log_Soubor("BEZDB", "_ERRORS.log"))),
            std::vector<std::string>{test::hlidac::Bez_Databaze()});
  EXPECT_TRUE(Log("BEZDB", "_OK.log").empty());
  EXPECT_EQ(test::Dockat_Obsahu(Vystup, 30), "1009|BEZDB|" + Cp1250_Na_Utf8(test::hlidac::Bez_Databaze()));
}

TEST_F(Hlidac_Proces, DatabaseAwayAtTheStartIsWaitedForALimitThenTheStartFails) {
  // A control database on another computer that does not answer: tried about every ten
  // seconds for the limit (a minute at least), no local server is looked for, then the
  // start's event and a code that is not 0.
  std::string Ini = test::hlidac::Ini_Pred_Behem(Pc, Databaze, 0);
  const std::string Host = "Host=" + test::kHost;
  ASSERT_NE(Ini.find(Host), std::string::npos);
  Ini.replace(Ini.find(Host), Host.size(), "Host=192.0.2.1\r\n" + CZ("Limit připojení") + "=1");
  const fs::path Vystup = Adresar / "udalost.txt";
  Ini += CZ("Příkaz při události") + "=printf '%s|%s' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_ZALOHA\" > '" + Vystup.string() + "'\r\n";
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  QElapsedTimer Hodiny;
  Hodiny.start();
  QProcess& P = Spustit_Hlidace("daleko");
  ASSERT_TRUE(Dockat_Konce(P, 120));
  EXPECT_GE(Hodiny.elapsed(), 60000 + 4900);
  EXPECT_EQ(P.exitCode(), 3);
  EXPECT_EQ(test::Dockat_Obsahu(Vystup, 30), "1009|DALEKO");
  const auto Chyby = Log("DALEKO", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 2u);
  EXPECT_EQ(Chyby[0].rfind("Řídící databázi \"" + Databaze + "\" se nepodařilo otevřít... ("), 0u) << Chyby[0];
  EXPECT_NE(Chyby[0].find("); zkouším to znovu do 60 s..."), std::string::npos) << Chyby[0];
  EXPECT_EQ(Chyby[1].rfind("Řídící databázi \"" + Databaze + "\" se nepodařilo otevřít... ("), 0u) << Chyby[1];
  EXPECT_TRUE(Log("DALEKO", "_OK.log").empty());
}

// The newest state letter of a process ("S", "Z", ...); empty when it is gone.
std::string Stav(int64_t Pid) {
  const std::string Radek = test::Precist("/proc/" + std::to_string(Pid) + "/stat");
  const size_t Z = Radek.rfind(')');
  return Z == std::string::npos || Z + 2 >= Radek.size() ? "" : Radek.substr(Z + 2, 1);
}

TEST_F(Hlidac_Proces, RestartedBackupLeadsItsOwnSessionAndOutlivesTheWatchdogsGroup) {
  // The restarted backup notes its id, its session and its standard streams, then runs on.
  test::Zapsat(Adresar / "Trivasto.exe",
               "#!/bin/sh\n"
               "d=$(dirname \"$0\")\n"
               "p=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
               "{ echo $$; cut -d' ' -f6 /proc/$$/stat; echo \"$p\"; } > \"$d/novy.tmp\"\n"
               "mv \"$d/novy.tmp\" \"$d/novy.txt\"\n"
               "while :; do sleep 1; done\n");
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
      "\", \"sezeni\", \"" + Pc8 + "\", \"/data\")");
  Sql("insert into trivasto_log (pc, data_name, posledni_aktivita) values (\"" + Pc8 +
      "\", \"sezeni\", now() - interval 1 hour)");

  // The watchdog leads a process group of its own, as a job of a shell would.
  QProcess& P = Spustit_Hlidace("sezeni", [] { setpgid(0, 0); });
  const int64_t Hlidac = P.processId();
  for (int i = 0; i < 1200 && !fs::exists(Adresar / "novy.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(Adresar / "novy.txt")) << P.readAllStandardError().toStdString();
  TPoleString Novy;
  Seznam_To_Pole(test::Precist(Adresar / "novy.txt"), "\n", Novy, false);
  ASSERT_EQ(Novy.size(), 5u);
  const int64_t Zaloha = std::stoll(Novy[0]);
  Procesy.push_back(Zaloha);
  EXPECT_EQ(Novy[1], Novy[0]);  // it leads a session of its own
  EXPECT_NE(std::stoll(Novy[1]), static_cast<int64_t>(getsid(static_cast<pid_t>(Hlidac))));
  EXPECT_EQ(Novy[2], "/dev/null");
  EXPECT_EQ(Novy[3], "/dev/null");
  EXPECT_EQ(Novy[4], "/dev/null");

  // A kill of the watchdog's whole group (Ctrl+C, a hang-up of its terminal) spares it.
  ASSERT_EQ(kill(-static_cast<pid_t>(Hlidac), SIGKILL), 0);
  ASSERT_TRUE(P.waitForFinished(20000));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(Bezi(Zaloha));
  EXPECT_NE(Stav(Zaloha), "Z");
  EXPECT_NE(Stav(Zaloha), "");
}

TEST_F(Hlidac_Proces, FailedStartAndUnreadableProcessIdAreErrorLinesAndTheCycleGoesOn) {
  // The backup application is missing; a live copy tool stands under an id that is fine.
  fs::remove(Adresar / "Trivasto.exe");
  const int64_t P2 = Spustit("RoboCopy.exe", "300");
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("alter table trivasto_log modify id_procesu_trivasto varchar(20), "
      "modify id_procesu_robocopy varchar(20)");
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
      "\", \"nestartuje\", \"" + Pc8 + "\", \"/data\"), (\"" + Pc8 + "\", \"spatne_id\", \"" +
      Pc8 + "\", \"/data\")");
  Sql("insert into trivasto_log (pc, data_name, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"nestartuje\", null, null, now()), (\"" +
      Pc8 + "\", \"spatne_id\", \"12a\", \"" + std::to_string(P2) + "\", now())");

  QProcess& Nestartuje = Spustit_Hlidace("nestartuje");
  QProcess& Spatne_Id = Spustit_Hlidace("spatne_id");
  // Two restarts that failed, each with its line: the cycle goes on after the first.
  for (int i = 0; i < 2400 && Log("NESTARTUJE", "_ERRORS.log").size() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto Chyby = Log("NESTARTUJE", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 2u) << Nestartuje.readAllStandardError().toStdString();
  const std::string Zacatek = "Aplikaci TRIVASTO.EXE / NESTARTUJE se nepodařilo spustit... (" +
                              (Adresar / "Trivasto.exe").string() + ": ";
  for (const auto& Radek : Chyby) {
    EXPECT_EQ(Radek.rfind(Zacatek, 0), 0u) << Radek;
    EXPECT_GT(Radek.size(), Zacatek.size() + 1) << "no reason given: " << Radek;
    EXPECT_EQ(Radek.back(), ')') << Radek;
  }
  size_t Starty = 0;
  for (const auto& Radek : Log("NESTARTUJE", "_OK.log"))
    Starty += Radek == "Spouštím aplikaci Trivasto.exe / NESTARTUJE";
  EXPECT_GE(Starty, 2u);
  EXPECT_EQ(Nestartuje.state(), QProcess::Running);

  // An id that is no number: said so, nothing ended, nothing started beside the backup.
  const auto Chyby_Id = Log("SPATNE_ID", "_ERRORS.log");
  ASSERT_FALSE(Chyby_Id.empty()) << Spatne_Id.readAllStandardError().toStdString();
  EXPECT_EQ(Chyby_Id[0], "Záznam zálohy SPATNE_ID nemá platné ID procesu (TRIVASTO.EXE: \"12a\", "
                         "ROBOCOPY.EXE: \"" + std::to_string(P2) + "\")...");
  const auto OK_Id = Log("SPATNE_ID", "_OK.log");
  ASSERT_EQ(OK_Id.size(), 1u);  // the start line of the watch only
  EXPECT_TRUE(Bezi(P2));
  EXPECT_EQ(Spatne_Id.state(), QProcess::Running);
}

// An X display that accepts connections and never answers: a listener nobody accepts on.
class Mlcici_Displej {
 public:
  Mlcici_Displej() {
    mkdir("/tmp/.X11-unix", 01777);
    for (int n = 300 + getpid() % 500; n < 2000 && fd_ < 0; ++n) {
      const std::string Cesta = "/tmp/.X11-unix/X" + std::to_string(n);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::memcpy(a.sun_path, Cesta.data(), Cesta.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd, 16) == 0) {
        fd_ = fd;
        cesta_ = Cesta;
        cislo_ = n;
      } else {
        close(fd);
      }
    }
  }
  ~Mlcici_Displej() {
    if (fd_ < 0) return;
    close(fd_);
    unlink(cesta_.c_str());
  }
  QString Displej() const { return ":" + QString::number(cislo_); }
  bool Pripraven() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  int cislo_ = 0;
  std::string cesta_;
};

TEST_F(Hlidac_Proces, SilentDisplayAndStandardErrorNobodyReadsHoldNothingUp) {
  // Every watchdog here ends a finished remote run: four lines in its OK log, no more.
  Mlcici_Displej Displej;
  ASSERT_TRUE(Displej.Pripraven());
  // A pipe already full before the start, and one whose reading end is closed.
  int Plna[2], Zavrena[2];
  ASSERT_EQ(pipe2(Plna, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(Zavrena, O_CLOEXEC), 0);
  const std::string Blok(4096, 'x');
  while (write(Plna[1], Blok.data(), Blok.size()) > 0 || write(Plna[1], "x", 1) > 0) {
  }
  ASSERT_EQ(fcntl(Plna[1], F_SETFL, 0), 0);  // a writer waits on it as on any pipe
  close(Zavrena[0]);

  const std::string Share = "\\\\\\\\" + Cp1250_Na_Utf8(Pc) + "\\\\data";
  const char* Ulohy[] = {"displej", "plna", "zavrena", "bez"};
  for (const char* Uloha : Ulohy) {
    Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"JINY\", \"" +
        std::string(Uloha) + "\", \"JINY\", \"" + Share + "\")");
    Sql("insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) values "
        "(\"JINY\", \"" + std::string(Uloha) + "\", now(), now())");
  }
  QProcess& Na_Displeji = Spustit_Hlidace("displej", {}, [&](QProcessEnvironment& E) {
    E.remove("QT_QPA_PLATFORM");
    E.insert("DISPLAY", Displej.Displej());
  });
  const int Plna_Zapis = Plna[1], Zavrena_Zapis = Zavrena[1];
  QProcess& Do_Plne = Spustit_Hlidace("plna", [Plna_Zapis] { dup2(Plna_Zapis, 2); });
  QProcess& Do_Zavrene = Spustit_Hlidace("zavrena", [Zavrena_Zapis] { dup2(Zavrena_Zapis, 2); });
  // No standard error at all: no file opened later may take its place.
  QProcess& Bez = Spustit_Hlidace("bez", [] { close(2); });

  for (auto [P, Uloha] : {std::pair{&Na_Displeji, "DISPLEJ"}, std::pair{&Do_Plne, "PLNA"},
                          std::pair{&Do_Zavrene, "ZAVRENA"}, std::pair{&Bez, "BEZ"}}) {
    SCOPED_TRACE(Uloha);
    ASSERT_TRUE(Dockat_Konce(*P, 90));
    EXPECT_EQ(P->exitCode(), 0);
    const auto OK = Log(Uloha, "_OK.log");
    ASSERT_EQ(OK.size(), 4u);
    EXPECT_EQ(OK[1], "Záloha " + std::string(Uloha) + " ukončena...");
  }
  // The silent display counted as none: the program ran offscreen and said so there.
  EXPECT_NE(Na_Displeji.readAllStandardError().toStdString().find("Záloha DISPLEJ ukončena..."),
            std::string::npos);
  for (int fd : {Plna[0], Plna[1], Zavrena[1]}) close(fd);
}

}  // namespace

// A record is evidence of a hang only where the backup could have written it. The backup
// writes its activity to one server while the watchdog reads another, or a server whose
// writes wait: its record stands still there although the backup is healthy.
class Hlidac_Server_Zapisu : public Hlidac_Proces {
 protected:
  // The job's run of the hung stand-in (its processes stay alive) on a server reached
  // by Klient_Serveru, active now, and a loop beside it that writes its activity there
  // every 5 s as a healthy backup does; the loop's id.
  int64_t Zdrava_Zaloha(const std::string& Zaloha, const std::string& Klient_Serveru) {
    const std::string Pc8 = Cp1250_Na_Utf8(Pc);
    const auto [P1, P2] = Zaseknuta_Zaloha(Zaloha);
    Beh = {P1, P2};
    auto Sql_Serveru = [&](const std::string& Dotaz) {
      EXPECT_EQ(std::system((Klient_Serveru + " -e '" + Dotaz + "'").c_str()), 0) << Dotaz;
    };
    Sql_Serveru("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"" + Zaloha +
                "\", \"" + Pc8 + "\", \"/data\")");
    Sql_Serveru("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, id_procesu_robocopy, "
                "posledni_aktivita) values (\"" + Pc8 + "\", \"" + Zaloha + "\", now(), " + std::to_string(P1) +
                ", " + std::to_string(P2) + ", now())");
    test::Zapsat(Adresar / "aktivni.sh", "#!/bin/sh\nwhile :; do " + Klient_Serveru +
                                             " -e \"update trivasto_log set posledni_aktivita = now()\"; "
                                             "sleep 5; done\n");
    chmod((Adresar / "aktivni.sh").c_str(), 0755);
    return Spustit("aktivni.sh", "");
  }

  // Nothing of the run was ended and no backup started: both its processes live, and the
  // course log has no recovery.
  void Nic_Neukonceno(const std::string& Zaloha) {
    EXPECT_TRUE(Bezi(Beh.first));
    EXPECT_TRUE(Bezi(Beh.second));
    for (const std::string& R : Log(Zaloha, "_OK.log"))
      EXPECT_EQ(R.rfind("Aplikace TRIVASTO.EXE / " + Zaloha, 0), std::string::npos) << R;
    EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt"));
  }

  // The error log's lines that say the server may not see the backup's writes.
  std::vector<std::string> Radky_Serveru(const std::string& Zaloha) {
    std::vector<std::string> Radky;
    for (const std::string& R : Log(Zaloha, "_ERRORS.log"))
      if (R.find("nemusí vidět zápisy zálohy " + Zaloha) != std::string::npos) Radky.push_back(R);
    return Radky;
  }
  size_t Konce_Stavu(const std::string& Zaloha) {
    const auto L = Log(Zaloha, "_OK.log");
    return static_cast<size_t>(std::count_if(L.begin(), L.end(), [&](const std::string& R) {
      return R.rfind("Záznam zálohy " + Zaloha + " opět čtu ze serveru, který vidí její zápisy (", 0) == 0;
    }));
  }

  std::pair<int64_t, int64_t> Beh;
};

TEST_F(Hlidac_Server_Zapisu, ReplicaThatStopsReplicatingEndsNothingAndOneThatReplicatesLetsAHangBeRecovered) {
  // The backup writes to the primary, the watchdog reads a read-only replica.
  test::Druhy_Server Zdroj(3306), Replika(3306);
  Zdroj.Nastavit_Volby("--server-id=1 --log-bin=zdroj --binlog-format=ROW");
  Replika.Nastavit_Volby("--server-id=2 --read-only=1");
  ASSERT_TRUE(Zdroj.Start()) << Zdroj.Vystup();
  ASSERT_TRUE(Replika.Start()) << Replika.Vystup();
  ASSERT_TRUE(Zdroj.Jako_Root("create user repl@'127.%' identified by 'repl'; "
                              "grant replication slave on *.* to repl@'127.%'"));
  std::string Pozice;
  ASSERT_TRUE(Zdroj.Jako_Root("show master status", &Pozice));
  std::istringstream Cteni(Pozice);
  std::string Soubor, Offset;
  Cteni >> Soubor >> Offset;
  ASSERT_TRUE(Replika.Jako_Root("change master to master_host='" + Zdroj.Adresa() +
                                "', master_port=3306, master_user='repl', master_password='repl', "
                                "master_log_file='" + Soubor + "', master_log_pos=" + Offset + "; start slave"));
  const std::string Klient_Zdroje = "mariadb --no-defaults -h" + Zdroj.Adresa() + " -P3306 -utrivasto -ptrivasto trivasto";
  const std::string Klient_Repliky = "mariadb --no-defaults -h" + Replika.Adresa() + " -P3306 -utrivasto -ptrivasto trivasto";
  // Started again by the watchdog, the backup finishes its run on the primary.
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  test::Zapsat(Adresar / "Trivasto.exe",
               test::hlidac::Skript_Zalohy("printf '%s\\n' \"$#\" \"$@\" >> \"$D/spusteno.txt\"\n" + Klient_Zdroje +
                                           " -e \"insert into trivasto_log (pc, data_name, spusteno, ukonceno, "
                                           "posledni_aktivita) values ('" + Pc8 + "', '$1', now(), now(), now())\"\n"));
  chmod((Adresar / "Trivasto.exe").c_str(), 0755);
  const int64_t Zapisy = Zdrava_Zaloha("REPLIKA", Klient_Zdroje);
  auto Na_Replice = [&](const char* Dotaz) {
    return std::system((Klient_Repliky + " -N -e '" + Dotaz + "' | grep -q .").c_str()) == 0;
  };
  ASSERT_TRUE(test::Dockat([&] { return Na_Replice("select id from trivasto_log"); }, 30, 200));

  test::Zapsat(Adresar / "Trivasto.ini", test::hlidac::Ini_Pred_Behem(Pc, "trivasto", 1, Replika.Adresa()));
  QProcess& H = Spustit_Hlidace("REPLIKA");
  // Its user may not see how the replica replicates: nothing it reads there counts.
  ASSERT_TRUE(test::Dockat([&] { return !Radky_Serveru("REPLIKA").empty(); }, 30, 200))
      << test::Precist(Log_Soubor("REPLIKA", "_ERRORS.log")) << test::Precist(Log_Soubor("REPLIKA", "_OK.log"))
      << H.readAllStandardError().toStdString();
  EXPECT_NE(Radky_Serveru("REPLIKA")[0].find("SLAVE MONITOR"), std::string::npos) << Radky_Serveru("REPLIKA")[0];
  ASSERT_TRUE(Replika.Jako_Root("grant slave monitor on *.* to trivasto@'%'"));
  ASSERT_TRUE(test::Dockat([&] { return Konce_Stavu("REPLIKA") == 1; }, 30, 200));

  // Replication stops; the primary goes on taking the backup's activity, the replica's
  // record ages beyond the limit.
  ASSERT_TRUE(Replika.Jako_Root("stop slave"));
  std::this_thread::sleep_for(std::chrono::seconds(85));
  ASSERT_TRUE(Na_Replice("select id from trivasto_log where posledni_aktivita < now() - interval 70 second"));
  Nic_Neukonceno("REPLIKA");
  const auto Radky = Radky_Serveru("REPLIKA");
  ASSERT_EQ(Radky.size(), 2u);
  EXPECT_EQ(Radky[1], "Server řídící databáze " + Jmeno_Serveru() + " nemusí vidět zápisy zálohy REPLIKA (replikace neběží: Slave_IO_Running No, "
                          "Slave_SQL_Running No); podle něj nic neukončuji...");

  // It replicates again, and then the backup hangs for real: the watchdog recovers it
  // through the replica, and ends with the finished run the backup it started writes.
  ASSERT_TRUE(Replika.Jako_Root("start slave"));
  ASSERT_TRUE(test::Dockat([&] { return Konce_Stavu("REPLIKA") == 2; }, 30, 200));
  kill(static_cast<pid_t>(Zapisy), SIGKILL);
  ASSERT_TRUE(Dockat_Konce(H, 150)) << test::Precist(Log_Soubor("REPLIKA", "_OK.log"));
  EXPECT_TRUE(Skoncil(Beh.first));
  EXPECT_TRUE(Skoncil(Beh.second));
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nREPLIKA\n");
  // Catching up, the replica may have been behind for a moment: said once, if at all.
  const auto Potom = Radky_Serveru("REPLIKA");
  EXPECT_LE(Potom.size(), 3u);
  for (size_t i = 2; i < Potom.size(); ++i) EXPECT_NE(Potom[i].find("(replika je pozadu o "), std::string::npos) << Potom[i];
}

TEST_F(Hlidac_Server_Zapisu, GlobalReadLockAndReadOnlyServerEachLongerThanTheLimitEndNothing) {
  // The watchdog reads the server the backup writes to. First a dump holds the global read
  // lock, then the server is made read-only: each time the backup's writes wait or fail
  // for longer than the limit, and its record stands still.
  test::Druhy_Server Server(3306);
  ASSERT_TRUE(Server.Start()) << Server.Vystup();
  const std::string Klient_Serveru = "mariadb --no-defaults -h" + Server.Adresa() + " -P3306 -utrivasto -ptrivasto trivasto";
  Zdrava_Zaloha("ZAMEK", Klient_Serveru);
  test::Zapsat(Adresar / "Trivasto.ini", test::hlidac::Ini_Pred_Behem(Pc, "trivasto", 1, Server.Adresa()));
  QProcess& H = Spustit_Hlidace("ZAMEK");
  // Once its first check has read the server (its state file is written after each).
  const fs::path Stav = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE" / "ZAMEK_stav.prom";
  ASSERT_TRUE(test::Dockat([&] { return fs::exists(Stav); }, 30, 50));

  ASSERT_TRUE(Server.Jako_Root("flush tables with read lock; do sleep(75); unlock tables"));
  ASSERT_TRUE(test::Dockat([&] { return Konce_Stavu("ZAMEK") == 1; }, 30, 200));
  ASSERT_TRUE(Server.Jako_Root("set global read_only=1"));
  std::this_thread::sleep_for(std::chrono::seconds(75));
  Nic_Neukonceno("ZAMEK");
  ASSERT_TRUE(Server.Jako_Root("set global read_only=0"));
  ASSERT_TRUE(test::Dockat([&] { return Konce_Stavu("ZAMEK") == 2; }, 30, 200));
  const auto Radky = Radky_Serveru("ZAMEK");
  ASSERT_EQ(Radky.size(), 2u);
  const std::string Jmeno = Jmeno_Serveru();
  EXPECT_EQ(Radky[0], "Server řídící databáze " + Jmeno + " nemusí vidět zápisy zálohy ZAMEK (tabulka běhů je "
                      "zamčena (FLUSH TABLES WITH READ LOCK, LOCK TABLES): zápisy čekají); podle něj nic neukončuji...");
  EXPECT_EQ(Radky[1], "Server řídící databáze " + Jmeno + " nemusí vidět zápisy zálohy ZAMEK (server je jen pro "
                      "čtení (read_only); zda replikuje, nelze zjistit: uživateli chybí oprávnění SLAVE MONITOR); "
                      "podle něj nic neukončuji...");
  Nic_Neukonceno("ZAMEK");
  EXPECT_EQ(H.state(), QProcess::Running);
}

TEST_F(Hlidac_Proces, HungBackupUnderAnotherSpellingIsEndedWithItsUnnamedCopyToolAndStartedOnce) {
  // The job is "Záloha" in the control database, which finds it under "ZALOHA" too (its
  // collation sets acute accents and case aside). The hung backup runs as "Záloha" and
  // hung after starting its copy tool, before writing the tool's id.
  const auto [P1, P2] = Zaseknuta_Zaloha("Záloha");
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"Záloha\", \"" + Pc8 +
      "\", \"/data\")");
  Sql("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"Záloha\", now(), " + std::to_string(P1) +
      ", 0, now() - interval 1 hour)");
  QProcess& H = Spustit_Hlidace("ZALOHA");
  ASSERT_TRUE(Dockat_Konce(H, 90)) << test::Precist(Log_Soubor("ZALOHA", "_OK.log"));
  EXPECT_TRUE(Skoncil(P1));
  EXPECT_TRUE(Skoncil(P2));
  // One backup started again, and none beside the hung one.
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nZALOHA\n");
  const auto OK = Log("ZALOHA", "_OK.log");
  EXPECT_NE(std::find(OK.begin(), OK.end(), "    -> ukončení aplikace RoboCopy.exe: PID = " + std::to_string(P2)),
            OK.end());
}

TEST_F(Hlidac_Proces, HangThatEveryStartRepeatsGetsItsStartsOnceAndIsThenGivenUp) {
  // The target is full: every backup started writes its own record and hangs at once.
  // Each start ends the one before; after two the watchdog gives up, once.
  test::Zapsat(Adresar / "Trivasto.ini",
               test::hlidac::Ini_Pred_Behem(Pc, Databaze, 0) + CZ("Počet pokusů") + "=2\r\n");
  test::Zapsat(Adresar / "Trivasto.exe",
               test::hlidac::Skript_Zalohy("printf '%s\\n' \"$#\" \"$@\" >> \"$D/spusteno.txt\"\n" + Klient() +
                                           " -e \"insert into trivasto_log (pc, data_name, spusteno, "
                                           "id_procesu_trivasto, posledni_aktivita) select pc, data_name, now(), $$, "
                                           "now() from trivasto_log order by id desc limit 1\"\n"
                                           "while :; do sleep 1; done\n"));
  chmod((Adresar / "Trivasto.exe").c_str(), 0755);
  const auto [P1, P2] = Zaseknuta_Zaloha("plny");
  Zaseknuty_Beh("plny", P1, P2);
  QProcess& H = Spustit_Hlidace("plny");
  auto Vzdano = [&] {
    for (const std::string& R : Log("PLNY", "_ERRORS.log"))
      if (R.find("byla spuštěna znovu 2krát a stále je nečinná") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(test::Dockat(Vzdano, 120, 200)) << test::Precist(Log_Soubor("PLNY", "_OK.log"));
  // Three more checks: nothing more is started or said.
  std::this_thread::sleep_for(std::chrono::seconds(35));
  EXPECT_EQ(H.state(), QProcess::Running);
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nPLNY\n1\nPLNY\n");
  EXPECT_EQ(Log("PLNY", "_ERRORS.log").size(), 1u);
  // The second start ended the first started backup: one backup of the job runs.
  std::vector<platforma::TProces> Zalohy;
  ASSERT_TRUE(platforma::Procesy_Programu("TRIVASTO.EXE", Zalohy));
  int Zalohy_Ulohy = 0;
  for (const auto& Z : Zalohy)
    for (const std::string& A : Z.Argumenty) Zalohy_Ulohy += A == "PLNY";
  EXPECT_EQ(Zalohy_Ulohy, 1);
  const auto OK = Log("PLNY", "_OK.log");
  EXPECT_EQ(std::count_if(OK.begin(), OK.end(),
                          [](const std::string& R) { return R.rfind("Spouštím aplikaci Trivasto.exe / PLNY", 0) == 0; }),
            2);
  EXPECT_EQ(std::count_if(OK.begin(), OK.end(),
                          [](const std::string& R) { return R.rfind("Záloha PLNY spuštěna znovu, 2. pokus z 2", 0) == 0; }),
            1);
  // Left running for the administrator, as said: ended here.
  for (const auto& Z : Zalohy)
    for (const std::string& A : Z.Argumenty)
      if (A == "PLNY") kill(static_cast<pid_t>(Z.Pid), SIGKILL);
}
