// The job lookup and the activity check in this process, against a real control database
// and real processes; the pauses are taken out and replaced by a record of what the window
// showed at each of them.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <QLabel>

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Okno_Qt.h"
#include "app/Trivasto_hlidac_f.h"
#include "common/Pomocnik.h"
#include "common/Qt_Aplikace.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

struct TZaznam {
  QColor Barva;
  std::string Text;  // UTF-8
};

bool Proces_Bezi(int64_t Pid) {
  return std::filesystem::exists("/proc/" + std::to_string(Pid));
}

bool Pockat_Na_Konec(int64_t Pid) {
  for (int i = 0; i < 100 && Proces_Bezi(Pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !Proces_Bezi(Pid);
}

// Lines of a cp1250 log file in UTF-8, time stamps cut off.
std::vector<std::string> Radky(const std::filesystem::path& Soubor) {
  std::vector<std::string> Vysledek;
  TPoleString Pole;
  Seznam_To_Pole(test::Precist(Soubor), "\r\n", Pole, false);
  for (const auto& R : Pole) Vysledek.push_back(Cp1250_Na_Utf8(R.size() > 25 ? R.substr(25) : R));
  return Vysledek;
}

class Hlidac : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Qt_Aplikace();
    ASSERT_NO_FATAL_FAILURE(Databazovy_Test::SetUp());
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
    ASSERT_NO_FATAL_FAILURE(test::Otevrit(SQL, Databaze));

    Nastavit_Cestu_Programu(Utf8_Na_Cp1250((Adresar / "Trivasto_hlidac.exe").string()));
    Pocitac = "PC1";
    Aplikace = APLIKACE_HLIDAC;
    Ini.Databaze.Database = Utf8_Na_Cp1250(Databaze);
    Ini.Doba_Necinnosti = 1;
    Zaloha = TZaloha();
    Vzdalena_Zaloha = false;
    Log_Nastavit(Log_OK, Utf8_Na_Cp1250((Adresar / "OK.log").string()), 1000000);
    Log_Nastavit(Log_Chyby, Utf8_Na_Cp1250((Adresar / "ERRORS.log").string()), 1000000);

    // The backup application: a script that notes its arguments, and with --cekat keeps
    // running like a hung backup. The copy tool: sleep under its name.
    test::Zapsat(Adresar / "Trivasto.exe",
                 "#!/bin/sh\n"
                 "if [ \"$1\" = --cekat ]; then while :; do sleep 1; done; fi\n"
                 "printf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/spusteno.txt\"\n");
    chmod((Adresar / "Trivasto.exe").c_str(), 0755);
    std::filesystem::copy_file("/bin/sleep", Adresar / "RoboCopy.exe");
    std::filesystem::copy_file("/bin/sleep", Adresar / "jiny_program");

    Okno = std::make_unique<TForm1>(std::vector<std::string>{"data"});
    Okno->Nazev_Zalohy = "DATA";
    Q(*Okno).show();
    Pauza = [this](int Sekundy) {
      Pauzy.push_back({Q(*Okno).palette().color(QPalette::Window),
                       Q(*Okno).Label_Status->text().toStdString()});
      Celkem_Sekund += Sekundy;
    };
  }

  void TearDown() override {
    Okno.reset();
    for (int64_t Pid : Procesy) kill(static_cast<pid_t>(Pid), SIGKILL);
    Pauza = [](int Sekundy) { std::this_thread::sleep_for(std::chrono::seconds(Sekundy)); };
    Nastavit_Cestu_Programu("");
    SQL_Zavrit(SQL);
    Databazovy_Test::TearDown();
  }

  int64_t Spustit(const std::string& Program, const std::string& Parametry) {
    int64_t Pid = 0;
    EXPECT_TRUE(Spustit_Program(Utf8_Na_Cp1250((Adresar / Program).string()), Parametry, true, Pid));
    Procesy.push_back(Pid);
    return Pid;
  }

  void Zaloha_Radek(const std::string& Hostitel, const std::string& Zdroj,
                    const std::string& Nazev = "data") {
    test::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) values ('pc1', " +
                              SQL_Retezec(Nazev) + ", " + SQL_Retezec(Hostitel) + ", " +
                              SQL_Retezec(Zdroj) + ")");
  }

  // A run record; Necinnost is how long ago the last activity was, in seconds.
  void Beh(const std::string& Ukonceno, int Necinnost, int64_t P1, int64_t P2) {
    test::Provest(Relace,
                  "insert into trivasto_log (pc, data_name, spusteno, ukonceno, id_procesu_trivasto,"
                  " id_procesu_robocopy, posledni_aktivita) values ('pc1', 'data', now(), '" +
                      Ukonceno + "', " + std::to_string(P1) + ", " + std::to_string(P2) +
                      ", now() - interval " + std::to_string(Necinnost) + " second)");
  }

  // The job as the lookup leaves it, without running the lookup itself.
  void Sledovat(bool Vzdalena) {
    Zaloha.pc = "pc1";
    Zaloha.data_name = "data";
    Vzdalena_Zaloha = Vzdalena;
    Okno->Timer_Aktivity->Spustit();
  }

  std::vector<std::string> OK() const { return Radky(Adresar / "OK.log"); }
  std::vector<std::string> Chyby() const { return Radky(Adresar / "ERRORS.log"); }

  test::Docasny_Adresar Adresar_;
  const std::filesystem::path& Adresar = Adresar_.Cesta();
  std::unique_ptr<TForm1> Okno;
  std::vector<TZaznam> Pauzy;
  int Celkem_Sekund = 0;
  std::vector<int64_t> Procesy;
};

// ---- the job lookup ----

TEST_F(Hlidac, LocalJobIsFoundKeptAndHiddenAndCheckedAtOnce) {
  Zaloha_Radek("Pc1", "/data");
  Beh("0000-00-00 00:00:00", 5, 0, 0);
  Okno->Nacti_Zalohu();
  EXPECT_FALSE(Vzdalena_Zaloha);
  EXPECT_TRUE(Q(*Okno).isHidden());
  EXPECT_EQ(Zaloha.data_host, "Pc1");
  EXPECT_EQ(Zaloha.zdroj, "/data");
  EXPECT_EQ(Zaloha.ukonceno, "0000-00-00 00:00:00");
  EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
  EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  ASSERT_GE(Pauzy.size(), 3u);
  EXPECT_EQ(Pauzy[0].Text, "Čtu informace o záloze dat DATA... OK...");
  EXPECT_EQ(Pauzy[1].Text, "Spouštím časovač... OK...");
  EXPECT_EQ(Pauzy[2].Text, "Kontroluji záložní aplikaci... OK...");  // the first check ran
  EXPECT_EQ(Pauzy[0].Barva, QColor(128, 128, 128));
  EXPECT_EQ(OK(), (std::vector<std::string>{"Aplikace TRIVASTO_HLIDAC.EXE / DATA spuštěna..."}));
  EXPECT_TRUE(Chyby().empty());
}

TEST_F(Hlidac, ShareOfThisComputerMakesARemoteJobWithGreenStatus) {
  Zaloha_Radek("PC2", "\\\\pc1\\data\\x");
  Zaloha_Radek("PC3", "\\\\PC9\\data");  // a share of a third computer does not count
  Okno->Nacti_Zalohu();
  EXPECT_TRUE(Vzdalena_Zaloha);
  EXPECT_FALSE(Q(*Okno).isHidden());
  EXPECT_EQ(Zaloha.data_host, "PC2");
  ASSERT_FALSE(Pauzy.empty());
  EXPECT_EQ(Pauzy[0].Barva, QColor(0, 128, 0));
}

TEST_F(Hlidac, LookupFailuresLogTheStatementAndEndTheRun) {
  struct Pripad {
    const char* Nazev;
    std::function<void()> Priprava;
    std::string Chyba;        // line of the error log before the CR
    bool Dotaz_Vzdaleny;      // the statement named is the second one
  };
  const std::vector<Pripad> Pripady = {
      {"not found",
       [this] {
         Zaloha_Radek("PC2", "/data");            // another computer's local path
         Zaloha_Radek("PC3", "\\\\PC9\\data");   // a share of a third computer
       },
       "V řídící databázi %DB% nebyl nalezen žádný adekvátní záznam...", true},
      {"two local rows",
       [this] { Zaloha_Radek("PC1", "/a"); Zaloha_Radek("pc1", "/b"); },
       "V řídící databázi %DB% byla nalezena nekonzistence záznamů...", false},
      {"two remote rows",
       [this] {
         Zaloha_Radek("PC2", "\\\\PC1\\a");
         Zaloha_Radek("PC3", "\\\\PC1\\b");
       },
       "V řídící databázi %DB% byla nalezena nekonzistence záznamů...", true},
      {"missing table", [this] { test::Provest(Relace, "drop table trivasto"); },
       "Chyba při čtení řídící databáze %DB%...", false},
  };
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Nazev);
    test::Provest(Relace, "drop table if exists trivasto");
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
    std::filesystem::remove(Adresar / "ERRORS.log");
    Vzdalena_Zaloha = false;
    Okno->Timer_Konec->Zastavit();
    P.Priprava();

    Okno->Nacti_Zalohu();
    std::string Chyba = P.Chyba;
    Chyba.replace(Chyba.find("%DB%"), 4, "\"" + Databaze + "\"");
    const auto Log = Chyby();
    ASSERT_EQ(Log.size(), 1u);
    const std::string Dotaz =
        P.Dotaz_Vzdaleny ? "UPPER(SUBSTR(zdroj,1,6))" : "trivasto where UPPER(data_host)=";
    // The message's CR before the statement stays inside the line as a blank.
    EXPECT_EQ(Log[0].substr(0, Chyba.size() + 12), Chyba + " SQL dotaz: ");
    EXPECT_NE(Log[0].find(Dotaz), std::string::npos) << Log[0];
    EXPECT_EQ(P.Dotaz_Vzdaleny, Log[0].find("<>") != std::string::npos) << Log[0];
    EXPECT_EQ(Q(*Okno).Label_Status->text().toStdString(), Chyba);
    EXPECT_EQ(Q(*Okno).palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(Okno->Timer_Konec->Bezi());
    EXPECT_FALSE(Okno->Timer_Aktivity->Bezi());
    EXPECT_FALSE(Q(*Okno).isHidden());
    EXPECT_TRUE(Zaloha.data_name.empty());
  }
}

TEST_F(Hlidac, JobNamesBuiltToBreakTheStatementsFindNothing) {
  Zaloha_Radek("PC1", "/data");
  Zaloha_Radek("PC2", "\\\\PC1\\data");
  for (const char* Nazev : {"A\" OR \"1\"=\"1", "DATA\\", "DATA\" -- ", "%"}) {
    SCOPED_TRACE(Nazev);
    std::filesystem::remove(Adresar / "ERRORS.log");
    Okno->Timer_Konec->Zastavit();
    Okno->Nazev_Zalohy = Nazev;
    Okno->Nacti_Zalohu();
    const auto Log = Chyby();
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].rfind("V řídící databázi", 0), 0u) << Log[0];  // not found, no SQL error
  }
  test::Provest(Relace, "select count(*) from trivasto");
  EXPECT_EQ(test::Hodnota(Relace, 0, 0), "2");
}

// ---- the activity check ----

TEST_F(Hlidac, EndedRunEndsTheWatch) {
  // A real end time, and no end time at all (NULL reads as an empty text): both end it.
  test::Provest(Relace, "alter table trivasto_log modify ukonceno datetime null");
  for (const std::string Ukonceno : {"'2026-12-15 01:00:00'", "null"}) {
    SCOPED_TRACE(Ukonceno);
    std::filesystem::remove(Adresar / "OK.log");
    test::Provest(Relace, "insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) "
                          "values ('pc1', 'data', " + Ukonceno + ", now())");
    Sledovat(false);
    Okno->Timer_AktivityTimer();
    EXPECT_EQ(OK(), (std::vector<std::string>{"Záloha DATA ukončena..."}));
    EXPECT_TRUE(Okno->Timer_Konec->Bezi());
    EXPECT_FALSE(Okno->Timer_Aktivity->Bezi());
    EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
    Okno->Timer_Konec->Zastavit();
  }
}

TEST_F(Hlidac, ActiveRunKeepsWatchingWithoutALine) {
  Ini.Doba_Necinnosti = 1;
  Beh("0000-00-00 00:00:00", 20, 0, 0);
  Sledovat(false);
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(OK().empty());
  EXPECT_TRUE(Chyby().empty());
  EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());
  EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  ASSERT_EQ(Pauzy.size(), 3u);
  EXPECT_EQ(Pauzy[2].Text.rfind("Poslední aktivita: ", 0), 0u);
  const int Sekundy = std::stoi(Pauzy[2].Text.substr(19));
  EXPECT_GE(Sekundy, 20);
  EXPECT_LT(Sekundy, 30);
}

TEST_F(Hlidac, HungLocalRunIsEndedAndStartedAgain) {
  const int64_t P1 = Spustit("Trivasto.exe", "--cekat");
  const int64_t P2 = Spustit("RoboCopy.exe", "60");
  Beh("0000-00-00 00:00:00", 2 * 86400, P1, P2);  // silent for two days
  Sledovat(false);
  Okno->Timer_AktivityTimer();

  EXPECT_TRUE(Pockat_Na_Konec(P1));
  EXPECT_TRUE(Pockat_Na_Konec(P2));
  const std::string T1 = std::to_string(P1), T2 = std::to_string(P2);
  const auto Log = OK();
  ASSERT_EQ(Log.size(), 6u);
  EXPECT_EQ(Log[0].rfind("Aplikace TRIVASTO.EXE / DATA: poslední aktivita: ", 0), 0u) << Log[0];
  EXPECT_EQ(Log[1], "    -> ukončení aplikace Trivasto.exe: PID = " + T1);
  EXPECT_EQ(Log[2], "    -> ukončení aplikace Trivasto.exe: OK");
  EXPECT_EQ(Log[3], "    -> ukončení aplikace RoboCopy.exe: PID = " + T2);
  EXPECT_EQ(Log[4], "    -> ukončení aplikace RoboCopy.exe: OK");
  EXPECT_EQ(Log[5], "Spouštím aplikaci Trivasto.exe / DATA");
  EXPECT_TRUE(Chyby().empty());

  // The restart: Trivasto.exe of the program's folder with the job name as one argument.
  for (int i = 0; i < 100 && !std::filesystem::exists(Adresar / "spusteno.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nDATA\n");

  ASSERT_EQ(Pauzy.size(), 6u);
  EXPECT_EQ(Pauzy[3].Text, "Ukončuji TRIVASTO.EXE, proces: " + T1 + "... OK");
  EXPECT_EQ(Pauzy[3].Barva, QColor(255, 0, 0));
  EXPECT_EQ(Pauzy[4].Text, "Ukončuji ROBOCOPY.EXE, proces: " + T2 + "... OK");
  EXPECT_EQ(Pauzy[5].Text, "Spouštím aplikaci TRIVASTO.EXE / DATA...");
  EXPECT_EQ(Celkem_Sekund, 1 + 1 + 1 + 1 + 1 + 10);
  EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());  // watching goes on
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
}

TEST_F(Hlidac, NoBackupIdOnlyEndsTheCopyToolWithGrayStatus) {
  const int64_t P2 = Spustit("RoboCopy.exe", "60");
  Ini.Doba_Necinnosti = 0;  // every running record counts as inactive
  Beh("0000-00-00 00:00:00", 0, 0, P2);
  Sledovat(false);
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Pockat_Na_Konec(P2));
  const auto Log = OK();
  ASSERT_EQ(Log.size(), 5u);
  EXPECT_EQ(Log[1], "    -> ukončení aplikace Trivasto.exe: PID = 0");
  EXPECT_EQ(Log[2], "    -> ukončení aplikace RoboCopy.exe: PID = " + std::to_string(P2));
  EXPECT_EQ(Log[3], "    -> ukončení aplikace RoboCopy.exe: OK");
  ASSERT_GE(Pauzy.size(), 4u);
  EXPECT_EQ(Pauzy[3].Text, "Ukončuji TRIVASTO.EXE, proces: 0...");
  EXPECT_EQ(Pauzy[3].Barva, QColor(255, 0, 0));
}

TEST_F(Hlidac, CopyToolStatusIsGrayAndAnotherProgramIsNeverEnded) {
  const int64_t Jiny = Spustit("jiny_program", "60");
  Beh("0000-00-00 00:00:00", 3600, Jiny, 0);
  Sledovat(false);
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Proces_Bezi(Jiny));  // an id now used by another program
  const auto Log = OK();
  ASSERT_EQ(Log.size(), 5u);
  EXPECT_EQ(Log[2], "    -> ukončení aplikace Trivasto.exe: ERROR");
  EXPECT_EQ(Log[3], "    -> ukončení aplikace RoboCopy.exe: PID = 0");
  EXPECT_EQ(Chyby(), (std::vector<std::string>{"Chyba ve funkci TerminateProcessByID č. 3..."}));
  ASSERT_GE(Pauzy.size(), 5u);
  EXPECT_EQ(Pauzy[3].Text, "Ukončuji TRIVASTO.EXE, proces: " + std::to_string(Jiny) + "... ERROR");
  EXPECT_EQ(Pauzy[4].Text, "Ukončuji ROBOCOPY.EXE, proces: 0...");
  EXPECT_EQ(Pauzy[4].Barva, QColor(128, 128, 128));
}

TEST_F(Hlidac, InactiveRemoteJobEndsQuietly) {
  const int64_t P1 = Spustit("Trivasto.exe", "--cekat");
  Beh("0000-00-00 00:00:00", 3600, P1, 0);
  Sledovat(true);
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(OK().empty());
  EXPECT_TRUE(Chyby().empty());
  EXPECT_TRUE(Proces_Bezi(P1));
  EXPECT_TRUE(Okno->Timer_Konec->Bezi());
  EXPECT_FALSE(Okno->Timer_Aktivity->Bezi());
}

TEST_F(Hlidac, MissingRecordAndFailedStatementKeepTheCycleGoing) {
  Sledovat(false);
  Okno->Timer_AktivityTimer();
  EXPECT_EQ(OK(), (std::vector<std::string>{"Záloha DATA nenalezena..."}));
  EXPECT_EQ(Q(*Okno).palette().color(QPalette::Window), QColor(255, 0, 0));

  test::Provest(Relace, "drop table trivasto_log");
  Okno->Timer_AktivityTimer();
  const auto Log = Chyby();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].rfind("Chyba při čtení řídící databáze (záloha DATA)... SQL dotaz: select "
                         "spusteno,ukonceno,",
                         0),
            0u)
      << Log[0];
  EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());
  EXPECT_FALSE(Okno->Timer_Konec->Bezi());
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
}

TEST_F(Hlidac, TickDuringACheckIsTurnedAway) {
  Beh("0000-00-00 00:00:00", 3600, 0, 0);
  Sledovat(false);
  Okno->Zobraz_Stav(false, "pred");
  Okno->Timer_Aktivity->Tag = 1;
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Pauzy.empty());
  EXPECT_EQ(Q(*Okno).Label_Status->text().toStdString(), "pred");
  EXPECT_FALSE(std::filesystem::exists(Adresar / "OK.log"));
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 1);

  // A tick that arrives while a check waits in a pause: the nested call returns at once.
  Okno->Timer_Aktivity->Tag = 0;
  int Vnorenych = 0;
  Pauza = [&](int) {
    const size_t Pred = Pauzy.size();
    Pauzy.push_back({});
    Okno->Timer_AktivityTimer();
    Vnorenych += Pauzy.size() == Pred + 1;
  };
  Ini.Doba_Necinnosti = 120;
  Okno->Timer_AktivityTimer();
  EXPECT_EQ(Vnorenych, 3);
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
}

TEST_F(Hlidac, ConnectionDroppedByTheServerIsRepairedWithoutAnErrorLine) {
  Beh("0000-00-00 00:00:00", 5, 0, 0);
  Sledovat(false);
  test::Provest(SQL, "select connection_id()");
  test::Provest(Relace, "kill " + test::Hodnota(SQL, 0, 0));
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Chyby().empty());
  ASSERT_EQ(Pauzy.size(), 3u);
  EXPECT_EQ(Pauzy[0].Text, "Kontroluji záložní aplikaci... OK...");
}

}  // namespace
