// What the watchdog survives: a control database that goes away for half a minute or
// hangs, log files it cannot write, a file-size limit hit while writing, and job names
// built to break its statements. The check cycle runs in this process where the fault
// must be caused on the session's own server (a second throwaway server, stopped and
// started by the test); the rest runs the built program as a real process.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Slozka_Programu.h"
#include "app/Okno_Qt.h"
#include "app/Trivasto_hlidac_f.h"
#include "common/Pomocnik.h"
#include "common/Druhy_Server.h"
#include "common/Poruchy.h"
#include "common/Qt_Aplikace.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;
using Hodiny = std::chrono::steady_clock;
using test::Druhy_Server;

// Message parts of a cp1250 log's lines in UTF-8 (time stamps cut off); none when the
// file is missing.
std::vector<std::string> Zpravy(const fs::path& Soubor) {
  TPoleString Pole;
  Seznam_To_Pole(test::Precist(Soubor), "\r\n", Pole, false);
  std::vector<std::string> Vysledek;
  for (const auto& R : Pole) Vysledek.push_back(Cp1250_Na_Utf8(R.size() > 25 ? R.substr(25) : R));
  return Vysledek;
}

// Whether every thread of process Pid is stopped. A stop signal is taken by one thread
// first, which then stops the others: until then the rest of a server still answers.
bool Vsechna_Vlakna_Zastavena(pid_t Pid) {
  std::error_code Chyba;
  bool Nejake = false;
  for (const auto& Vlakno : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/task", Chyba)) {
    const std::string Stav = test::Precist(Vlakno.path() / "stat");
    const size_t Konec_Jmena = Stav.rfind(')');
    if (Konec_Jmena == std::string::npos || Konec_Jmena + 2 >= Stav.size()) return false;
    if (Stav[Konec_Jmena + 2] != 'T') return false;
    Nejake = true;
  }
  return !Chyba && Nejake;
}

// The main window with its check cycle in this process. The pauses are taken out; each
// one counts, and the status line at each is kept, so a test sees how far a check got.
class Odolnost_Okno : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Qt_Aplikace();
    ASSERT_NO_FATAL_FAILURE(Databazovy_Test::SetUp());
    Nastavit_Cestu_Programu(Utf8_Na_Cp1250((Adresar / "Trivasto_hlidac.exe").string()));
    Pocitac = "PC1";
    Aplikace = APLIKACE_HLIDAC;
    Ini.Databaze.Database = "trivasto";
    Ini.Doba_Necinnosti = 60;
    Zaloha = TZaloha();
    Vzdalena_Zaloha = false;
    Log_Nastavit(Log_OK, Utf8_Na_Cp1250(Soubor_OK().string()), 1000000);
    Log_Nastavit(Log_Chyby, Utf8_Na_Cp1250(Soubor_Chyb().string()), 1000000);
    Okno = std::make_unique<TForm1>(std::vector<std::string>{"data"});
    Okno->Nazev_Zalohy = "DATA";
    Q(*Okno).show();
    Pauza = [this](int) { Stavy.push_back(Q(*Okno).Label_Status->text().toStdString()); };
    // A local server is never started through this machine's service manager.
    Puvodni_Znacka = Lokalni_Server_Znacka_Systemd;
    Lokalni_Server_Znacka_Systemd.clear();
  }

  void TearDown() override {
    Lokalni_Server_Znacka_Systemd = Puvodni_Znacka;
    Okno.reset();
    Pauza = [](int Sekundy) { std::this_thread::sleep_for(std::chrono::seconds(Sekundy)); };
    Nastavit_Cestu_Programu("");
    SQL_Zavrit(SQL);
    Databazovy_Test::TearDown();
  }

  fs::path Slozka_Logu() const { return Adresar / "Log" / "PC1" / "TRIVASTO_HLIDAC.EXE"; }
  fs::path Soubor_OK() const { return Slozka_Logu() / "DATA_OK.log"; }
  fs::path Soubor_Chyb() const { return Slozka_Logu() / "DATA_ERRORS.log"; }

  // The job and a run of it that stays active, in the tables of an open session.
  static void Aktivni_Zaloha(TSQL& Relace) {
    test::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) "
                          "values ('pc1', 'data', 'PC1', '/data')");
    test::Provest(Relace, "insert into trivasto_log (pc, data_name, posledni_aktivita) "
                          "values ('pc1', 'data', now())");
  }

  // The session SQL on Server, started now, with an active run of the job there.
  static void Otevrit_Na(Druhy_Server& Server) {
    ASSERT_TRUE(Server.Start()) << Server.Vystup();
    std::string Chyba;
    ASSERT_EQ(SQL_Otevrit(SQL, test::kLoopback, test::kUzivatel, test::kHeslo, "trivasto",
                          Server.Port(), Chyba), 0) << Chyba;
    Aktivni_Zaloha(SQL);
  }

  // Checks that got as far as comparing the idle time, i.e. read the run record.
  size_t Uspesne_Kontroly() const {
    size_t n = 0;
    for (const auto& S : Stavy) n += S.rfind("Poslední aktivita: ", 0) == 0;
    return n;
  }

  // The cycle is still on: timer running, no check left busy, no end ahead.
  void Hlida_Dal() const {
    EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());
    EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
    EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  }

  test::Docasny_Adresar Adresar_;
  const fs::path& Adresar = Adresar_.Cesta();
  std::unique_ptr<TForm1> Okno;
  std::vector<std::string> Stavy;  // status line at each pause, UTF-8
  std::string Puvodni_Znacka;
};

const std::string kChyba_Cteni =
    "Chyba při čtení řídící databáze (záloha DATA)... SQL dotaz: set statement wsrep_sync_wait=1 for "
    "select r.*,";
// Each failed reconnection also tells why no local server was started (here: none set up).
const std::string kBez_Serveru = "MySQLd.exe =  - not exist...";

// The check's own failure lines of an error log; any other line must be the local
// server's.
std::vector<std::string> Chyby_Kontroly(const std::vector<std::string>& Radky) {
  std::vector<std::string> Vysledek;
  for (const auto& R : Radky) {
    if (R.rfind(kChyba_Cteni, 0) == 0)
      Vysledek.push_back(R);
    else
      EXPECT_EQ(R, kBez_Serveru);
  }
  return Vysledek;
}

TEST_F(Odolnost_Okno, ServerStoppedForHalfAMinuteThenWatchingGoesOn) {
  Druhy_Server Server;
  ASSERT_NO_FATAL_FAILURE(Otevrit_Na(Server));

  // The lookup and its first check; then ticks every second instead of every ten.
  Okno->Nacti_Zalohu();
  Okno->Timer_Aktivity->Nastavit_Interval(1000);
  QTest::qWait(2500);
  ASSERT_GE(Uspesne_Kontroly(), 2u);
  ASSERT_TRUE(Zpravy(Soubor_Chyb()).empty());

  ASSERT_TRUE(Server.Stop()) << Server.Vystup();
  const size_t Pred_Vypadkem = Uspesne_Kontroly();
  QTest::qWait(30000);
  EXPECT_EQ(Uspesne_Kontroly(), Pred_Vypadkem);
  // Each tick tried again (the status line says so); the error log has the failure
  // once, as it would once per limit (an hour here), and so the local server's absence.
  EXPECT_EQ(Chyby_Kontroly(Zpravy(Soubor_Chyb())).size(), 1u);
  EXPECT_LE(Zpravy(Soubor_Chyb()).size(), 2u);
  EXPECT_EQ(Q(*Okno).Label_Status->text().toStdString(),
            "Chyba při čtení řídící databáze (záloha DATA)...");
  Hlida_Dal();

  // Back again: the next tick connects anew and reads the record; an ended run ends it.
  ASSERT_TRUE(Server.Start()) << Server.Vystup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Uspesne_Kontroly() > Pred_Vypadkem; }, 15000));
  const size_t Chyb_Po_Navratu = Zpravy(Soubor_Chyb()).size();
  {
    TSQL Relace;
    std::string Chyba;
    ASSERT_EQ(SQL_Otevrit(Relace, test::kLoopback, test::kUzivatel, test::kHeslo, "trivasto",
                          Server.Port(), Chyba), 0) << Chyba;
    test::Provest(Relace, "update trivasto_log set ukonceno = now()");
    SQL_Zavrit(Relace);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Okno->Timer_Konec->Bezi(); }, 15000));
  Okno->Timer_Konec->Zastavit();
  EXPECT_EQ(Zpravy(Soubor_OK()).back(), "Záloha DATA ukončena...");
  EXPECT_EQ(Zpravy(Soubor_Chyb()).size(), Chyb_Po_Navratu);
}

TEST_F(Odolnost_Okno, ServerAwayLongerThanTheLimitMakesNoHealthyBackupHung) {
  // The database restarts for maintenance and is away longer than the limit (a minute):
  // the backup could not write its activity meanwhile. When it answers again the record
  // is idle beyond the limit, but the watchdog watched nothing of it: nothing is ended,
  // and the backup's next write shows it alive.
  Druhy_Server Server;
  ASSERT_NO_FATAL_FAILURE(Otevrit_Na(Server));
  Ini.Doba_Necinnosti = 1;
  Okno->Nacti_Zalohu();
  Okno->Timer_Aktivity->Nastavit_Interval(1000);
  QTest::qWait(2500);
  ASSERT_GE(Uspesne_Kontroly(), 2u);
  ASSERT_TRUE(Server.Stop()) << Server.Vystup();
  QTest::qWait(62000);
  ASSERT_TRUE(Server.Start()) << Server.Vystup();
  const size_t Pred_Navratem = Uspesne_Kontroly();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Uspesne_Kontroly() >= Pred_Navratem + 3; }, 30000));
  {
    TSQL Relace;
    std::string Chyba;
    ASSERT_EQ(SQL_Otevrit(Relace, test::kLoopback, test::kUzivatel, test::kHeslo, "trivasto",
                          Server.Port(), Chyba), 0) << Chyba;
    test::Provest(Relace, "select timestampdiff(second, posledni_aktivita, now()) from trivasto_log");
    EXPECT_GE(std::stoi(test::Hodnota(Relace, 0, 0)), 60);  // idle beyond the limit by the record
    test::Provest(Relace, "update trivasto_log set posledni_aktivita = now()");
    SQL_Zavrit(Relace);
  }
  QTest::qWait(3000);
  for (const std::string& R : Zpravy(Soubor_OK()))
    EXPECT_EQ(R.rfind("Aplikace TRIVASTO.EXE / DATA", 0), std::string::npos) << R;
  EXPECT_EQ(Okno->Sledovani.Pokusy, 0);
  Hlida_Dal();
}

TEST_F(Odolnost_Okno, HungServerEndsTheCheckByTimeOutsAndIsUsedAgainOnceAwake) {
  Druhy_Server Server;
  SQL_Limit_Pripojeni = 2;
  SQL_Limit_Cteni = 2;
  SQL_Limit_Zapisu = 2;
  ASSERT_NO_FATAL_FAILURE(Otevrit_Na(Server));
  Okno->Nacti_Zalohu();
  ASSERT_EQ(Uspesne_Kontroly(), 1u);

  // A frozen server: its port still accepts connections, nothing answers on them. The
  // check starts only once every thread of it has stopped: kill() returns while the
  // threads but one may still run, and on a busy machine the server could answer.
  const auto Pid = static_cast<pid_t>(Server.Pid());
  ASSERT_GT(Pid, 0);
  ASSERT_EQ(kill(Pid, SIGSTOP), 0);
  const auto Do = Hodiny::now() + std::chrono::seconds(60);
  while (!Vsechna_Vlakna_Zastavena(Pid) && Hodiny::now() < Do)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(Vsechna_Vlakna_Zastavena(Pid)) << "the server did not stop";
  {
    // The statement's read time-out, then one reconnection ended by its own time-out:
    // a few seconds. Without them the check would wait for ever; the guard then wakes
    // the server, and the test fails at once.
    test::Pojistka_Casu Pojistka(60, [Pid] { kill(Pid, SIGCONT); });
    Okno->Timer_AktivityTimer();
    EXPECT_FALSE(Pojistka.Skoncit()) << "no time-out ended the check";
  }
  kill(Pid, SIGCONT);
  EXPECT_EQ(Chyby_Kontroly(Zpravy(Soubor_Chyb())).size(), 1u);
  const size_t Radku = Zpravy(Soubor_Chyb()).size();
  Hlida_Dal();

  Okno->Timer_AktivityTimer();
  EXPECT_EQ(Uspesne_Kontroly(), 2u);
  EXPECT_EQ(Zpravy(Soubor_Chyb()).size(), Radku);
  Hlida_Dal();
}

// The window is closed (as by hand: the close handler closes the session) in the middle
// of a check, while it processes messages after a pause. The check stops there: no line
// from the emptied result, nothing ended or started, no end ahead.
TEST_F(Odolnost_Okno, ClosingDuringAPauseOfTheCheckEndsItWithoutAWord) {
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
  // An inactive run of a job of this computer: a check that ran its course would end
  // the backup and start it again.
  test::Provest(Relace, "insert into trivasto_log (pc, data_name, posledni_aktivita) "
                        "values ('pc1', 'data', now() - interval 2 hour)");
  Ini.Doba_Necinnosti = 1;
  Zaloha.pc = "pc1";
  Zaloha.data_name = "data";
  // The pauses after "Kontroluji ... OK", "Hledám ... OK" and "Poslední aktivita".
  for (size_t Zavrit_Pri = 1; Zavrit_Pri <= 3; ++Zavrit_Pri) {
    SCOPED_TRACE(Zavrit_Pri);
    ASSERT_NO_FATAL_FAILURE(test::Otevrit(SQL, Databaze));
    Q(*Okno).show();
    Okno->Timer_Aktivity->Spustit();
    Stavy.clear();
    Pauza = [&](int) {
      Stavy.push_back(Q(*Okno).Label_Status->text().toStdString());
      if (Stavy.size() == Zavrit_Pri) QTimer::singleShot(0, &Q(*Okno), [&] { Q(*Okno).close(); });
    };
    Okno->Timer_AktivityTimer();
    EXPECT_FALSE(SQL_Je_Otevreno(SQL));
    EXPECT_EQ(Stavy.size(), Zavrit_Pri);  // no further step ran
    EXPECT_FALSE(fs::exists(Soubor_OK()));
    EXPECT_FALSE(fs::exists(Soubor_Chyb()));
    EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
    EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  }
}

// Closed before the lookup's statements ran: no error line, no end lines ahead.
TEST_F(Odolnost_Okno, ClosingBeforeTheLookupReadsEndsItWithoutAnErrorLine) {
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(SQL, Databaze));
  QTimer::singleShot(0, &Q(*Okno), [&] { Q(*Okno).close(); });
  Okno->Nacti_Zalohu();
  EXPECT_FALSE(SQL_Je_Otevreno(SQL));
  EXPECT_FALSE(fs::exists(Soubor_Chyb()));
  EXPECT_EQ(Zpravy(Soubor_OK()), std::vector<std::string>{"Aplikace TRIVASTO_HLIDAC.EXE / DATA spuštěna..."});
  EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  EXPECT_FALSE(Okno->Timer_Aktivity->Bezi());
}

// The server goes away, the check's statement connects again, the local server is
// started (this very server, through the unit's program), and while the reconnection
// waits for it (processing messages) the window is closed. The reconnection gives up at
// once: it does not go on to reach the server coming back, leaves no connection, and
// the check ends without a line.
TEST_F(Odolnost_Okno, ClosingDuringAReconnectionEndsTheCheckWithoutAWord) {
  Druhy_Server Server;
  ASSERT_NO_FATAL_FAILURE(Otevrit_Na(Server));
  Zaloha.pc = "pc1";
  Zaloha.data_name = "data";
  ASSERT_TRUE(Server.Stop()) << Server.Vystup();
  test::Docasny_Adresar Jednotky;
  const fs::path Program = Jednotky / "mariadbd";
  test::Zapsat(Program, "#!/bin/sh\n" + Server.Radek("start") + "\n");
  fs::permissions(Program, fs::perms::owner_all, fs::perm_options::add);
  test::Zapsat(Jednotky / "mysql.service", "[Service]\nExecStart=" + Program.string() + "\n");
  Lokalni_Server_Adresare_Jednotek = {Jednotky.Text()};
  SQL.Lokalni_Server = TLokalniSQLServer{};
  // Closes the window once the local server has been started, i.e. inside the
  // reconnection's wait; the check's own message processing comes before that.
  QTimer Zavirac;
  QObject::connect(&Zavirac, &QTimer::timeout, &Q(*Okno), [&] {
    if (!SQL.Lokalni_Server.MySQLd.empty() && Q(*Okno).isVisible()) Q(*Okno).close();
  });
  Zavirac.start(10);

  Okno->Timer_Aktivity->Spustit();
  Okno->Timer_AktivityTimer();
  EXPECT_EQ(SQL.Lokalni_Server.MySQLd, Utf8_Na_Cp1250(Program.string()));
  EXPECT_FALSE(SQL_Je_Otevreno(SQL));
  EXPECT_EQ(SQL.Spojeni, nullptr);
  EXPECT_TRUE(Stavy.empty());
  EXPECT_FALSE(fs::exists(Soubor_Chyb()));
  EXPECT_FALSE(fs::exists(Soubor_OK()));
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
  EXPECT_FALSE(Okno->Timer_Konec->Bezi());
}

TEST_F(Odolnost_Okno, UnwritableLogsLoseLinesAndTheChecksGoOn) {
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(SQL, Databaze));
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
  test::Bez_Prava_Prepsat Pravo;
  ASSERT_TRUE(Pravo.Platne());
  Zaloha.pc = "pc1";
  Zaloha.data_name = "data";
  Okno->Timer_Aktivity->Spustit();
  // Without a run record every check writes one line to the progress log; with the table
  // renamed away every check writes one line to the error log.
  auto Bez_Tabulky = [&](bool Ano) {
    test::Provest(Relace, Ano ? "rename table trivasto_log to stranou"
                              : "rename table stranou to trivasto_log");
  };
  const std::string Nenalezena = "Záloha DATA nenalezena...";
  // A limit passes between the checks here, so each line that repeats is due again: what
  // is seen is only what the log could take.
  int64_t Hodiny = 0;
  const auto Puvodni_Hodiny = Monotonni_ms;
  Monotonni_ms = [&Hodiny] { return Hodiny += 3700000; };

  Okno->Timer_AktivityTimer();
  ASSERT_EQ(Zpravy(Soubor_OK()), std::vector<std::string>{Nenalezena});

  // The log folder and its file made read-only.
  fs::permissions(Soubor_OK(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(Slozka_Logu(), fs::perms::owner_read | fs::perms::owner_exec);
  Okno->Timer_AktivityTimer();
  EXPECT_EQ(Stavy.back(), Nenalezena);  // the check ran its course, the line is lost
  Bez_Tabulky(true);
  Okno->Timer_AktivityTimer();
  Bez_Tabulky(false);
  EXPECT_EQ(Q(*Okno).Label_Status->text().toStdString(),
            "Chyba při čtení řídící databáze (záloha DATA)...");
  EXPECT_EQ(Zpravy(Soubor_OK()).size(), 1u);
  EXPECT_FALSE(fs::exists(Soubor_Chyb()));
  Hlida_Dal();
  fs::permissions(Slozka_Logu(), fs::perms::owner_all);
  fs::permissions(Soubor_OK(), fs::perms::owner_read | fs::perms::owner_write);
  Okno->Timer_AktivityTimer();
  // The read error's line was lost with the log; the outage's end is said all the same.
  const std::string Opet_Ctu = "Řídící databázi opět čtu (záloha DATA)... (nezdařené kontroly: 1 za ";
  auto Konec_Vypadku = [&](const std::string& Radek) {
    EXPECT_EQ(Radek.rfind(Opet_Ctu, 0), 0u) << Radek;
    EXPECT_NE(Radek.find("poslední chyba: Table '" + Databaze + ".trivasto_log' doesn't exist)"),
              std::string::npos)
        << Radek;
  };
  auto Radky = Zpravy(Soubor_OK());
  ASSERT_EQ(Radky.size(), 3u);
  EXPECT_EQ(Radky[0], Nenalezena);
  Konec_Vypadku(Radky[1]);
  EXPECT_EQ(Radky[2], Nenalezena);

  // Each log file replaced by a folder of its name.
  fs::remove(Soubor_OK());
  fs::create_directory(Soubor_OK());
  fs::create_directory(Soubor_Chyb());
  Okno->Timer_AktivityTimer();
  Bez_Tabulky(true);
  Okno->Timer_AktivityTimer();
  Bez_Tabulky(false);
  EXPECT_TRUE(fs::is_directory(Soubor_OK()));
  EXPECT_TRUE(fs::is_empty(Soubor_OK()));
  EXPECT_TRUE(fs::is_empty(Soubor_Chyb()));
  Hlida_Dal();
  fs::remove(Soubor_OK());
  fs::remove(Soubor_Chyb());
  Okno->Timer_AktivityTimer();
  Bez_Tabulky(true);
  Okno->Timer_AktivityTimer();
  Bez_Tabulky(false);
  Radky = Zpravy(Soubor_OK());
  ASSERT_EQ(Radky.size(), 2u);
  Konec_Vypadku(Radky[0]);
  EXPECT_EQ(Radky[1], Nenalezena);
  ASSERT_EQ(Zpravy(Soubor_Chyb()).size(), 1u);
  EXPECT_EQ(Zpravy(Soubor_Chyb())[0].rfind(kChyba_Cteni, 0), 0u);
  Hlida_Dal();
  Monotonni_ms = Puvodni_Hodiny;
}

// ---- the built program as a process ----

class Odolnost_Proces : public test::Slozka_Programu {
 protected:
  // Ended by itself, not by a signal, with exit code Kod (4: its job was not found).
  static void Skoncil_Sam(QProcess& P, int Kod = 0) {
    ASSERT_TRUE(P.waitForFinished(60000));
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit) << P.readAllStandardError().toStdString();
    EXPECT_EQ(P.exitCode(), Kod);
  }

  // A job of this computer whose run has ended; the name as an SQL expression.
  void Ukoncena_Zaloha(const std::string& Nazev) {
    test::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) values (" +
                              SQL_Retezec(Pc) + ", " + Nazev + ", " + SQL_Retezec(Pc) + ", '/data')");
    test::Provest(Relace, "insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) "
                          "values (" + SQL_Retezec(Pc) + ", " + Nazev + ", now(), now())");
  }
  // Bytes as a hexadecimal literal: stored exactly, whatever the statements' escaping does.
  static std::string Hex(const std::string& Bajty) {
    static const char* const Cislice = "0123456789ABCDEF";
    std::string Text = "X'";
    for (unsigned char c : Bajty) {
      Text += Cislice[c >> 4];
      Text += Cislice[c & 15];
    }
    return Text + "'";
  }

  fs::path Log(const std::string& Zaloha_Utf8, const char* Druh) const {
    return Log_Soubor(Zaloha_Utf8, Druh);
  }
};

TEST_F(Odolnost_Proces, FileSizeLimitHitWhileWritingLosesLinesAndTheRunEndsNormally) {
  Ukoncena_Zaloha(Hex("plny"));
  // The progress log already at the limit the process may write files up to.
  constexpr rlim_t kLimit = 4096;
  fs::create_directories(Log("PLNY", "_OK.log").parent_path());
  const std::string Stare(kLimit, 'x');
  test::Zapsat(Log("PLNY", "_OK.log"), Stare);

  QProcess& P = Spustit_Hlidace("plny", [] {
    const rlimit Limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &Limit);
  });
  ASSERT_NO_FATAL_FAILURE(Skoncil_Sam(P));
  EXPECT_EQ(test::Precist(Log("PLNY", "_OK.log")), Stare);
  EXPECT_FALSE(fs::exists(Log("PLNY", "_ERRORS.log")));
  // It went through to its end: the window position of the job was stored.
  const TIniSoubor Ini_Soubor(Utf8_Na_Cp1250((Adresar / "Trivasto.ini").string()));
  EXPECT_TRUE(Ini_Soubor.Existuje_Sekce(Pc + " - TRIVASTO_HLIDAC.EXE - PLNY - Okno"));
}

TEST_F(Odolnost_Proces, JobNamesBuiltToBreakTheStatementsFindOnlyTheirOwnRow) {
  // One real job whose name is full of quotes; its run has ended, so its watchdog ends.
  const std::string Zvlastni = "o\"neil's \"záloha\"; --";  // UTF-8
  Ukoncena_Zaloha(Hex("data"));
  Ukoncena_Zaloha(Hex(Utf8_Na_Cp1250(Zvlastni)));

  const std::vector<std::string> Cizi = {
      "x\" or \"1\"=\"1",  "x' or '1'='1", "data\" -- ", "data\"; drop table trivasto; --",
      "%",                 "_ata",         "data%",      std::string(300, 'A'),
  };
  std::vector<QProcess*> Procesy;
  for (const auto& Nazev : Cizi) Procesy.push_back(&Spustit_Hlidace(QString::fromStdString(Nazev)));
  QProcess& Vlastni = Spustit_Hlidace(QString::fromStdString(Zvlastni));

  for (size_t i = 0; i < Cizi.size(); ++i) {
    SCOPED_TRACE(Cizi[i]);
    ASSERT_NO_FATAL_FAILURE(Skoncil_Sam(*Procesy[i], 4));
    if (Cizi[i].size() > 200) continue;  // too long for a file name: its lines are lost
    const std::string Velke = Cp1250_Na_Utf8(Velka_Pismena(Utf8_Na_Cp1250(Cizi[i])));
    const auto Chyby = Zpravy(Log(Velke, "_ERRORS.log"));
    ASSERT_EQ(Chyby.size(), 1u);
    EXPECT_EQ(Chyby[0].rfind("V řídící databázi \"" + Databaze + "\" nebyl nalezen", 0), 0u)
        << Chyby[0];
  }
  ASSERT_NO_FATAL_FAILURE(Skoncil_Sam(Vlastni));
  const std::string Velke = Cp1250_Na_Utf8(Velka_Pismena(Utf8_Na_Cp1250(Zvlastni)));
  EXPECT_FALSE(fs::exists(Log(Velke, "_ERRORS.log")));
  const auto OK = Zpravy(Log(Velke, "_OK.log"));
  ASSERT_GE(OK.size(), 2u);
  EXPECT_EQ(OK[1], "Záloha " + Velke + " ukončena...");
  test::Provest(Relace, "select count(*) from trivasto");
  EXPECT_EQ(test::Hodnota(Relace, 0, 0), "2");
}

}  // namespace
