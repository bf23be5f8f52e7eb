// The job lookup and the activity check in this process, against a real control database
// and real processes; the pauses are taken out and replaced by a record of what the window
// showed at each of them.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <thread>

#include <QLabel>

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Okno_Qt.h"
#include "app/Trivasto_hlidac_f.h"
#include "app/Zastupce_Linux.h"
#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "common/Qt_Aplikace.h"
#include "common/Zurnal_Linux.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "log/Udalosti.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// Statements the test server runs first on every new connection of the test user, as
// long as the object lives (its init_connect, set through root's socket): each check of
// the watchdog connects anew, so what a server's clock or zone would be is set there.
class Pri_Kazdem_Spojeni {
 public:
  explicit Pri_Kazdem_Spojeni(const std::string& Prikazy) { Nastavit(Prikazy); }
  ~Pri_Kazdem_Spojeni() { Nastavit(""); }
  Pri_Kazdem_Spojeni(const Pri_Kazdem_Spojeni&) = delete;
  Pri_Kazdem_Spojeni& operator=(const Pri_Kazdem_Spojeni&) = delete;

 private:
  static void Nastavit(const std::string& Prikazy) {
    ASSERT_TRUE(test::Jako_Root("SET GLOBAL init_connect = \"" + Prikazy + "\"")) << Prikazy;
  }
};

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

    // The backup application: hung when started by a test, noting its folder and its
    // arguments when started again by the watchdog. The copy tool: sleep under its name.
    test::Zapsat(Adresar / "Trivasto.exe",
                 test::hlidac::Skript_Zalohy(
                     "pwd -P > \"$D/slozka.txt\"\n"
                     "printf '%s\\n' \"$#\" \"$@\" > \"$D/spusteno.txt\"\n"
                     // With the mark viset: hangs before writing any record.
                     "if [ -e \"$D/viset\" ]; then \"$D/RoboCopy.exe\" 300 & echo \"$$ $!\" > \"$D/v.$$\"\n"
                     "  mv \"$D/v.$$\" \"$D/visi.txt\"; while :; do sleep 1; done; fi\n"));
    chmod((Adresar / "Trivasto.exe").c_str(), 0755);
    std::filesystem::copy_file("/bin/sleep", Adresar / "RoboCopy.exe");
    std::filesystem::copy_file("/bin/sleep", Adresar / "jiny_program");

    // The events reach a journal of the test's own, never the machine's.
    Zurnal = std::make_unique<test::Prijemce_Datagramu>(Adresar / "journal");
    platforma::Soket_Zurnalu = (Adresar / "journal").string();
    platforma::Soket_Syslogu = (Adresar / "no-syslog").string();

    Okno = std::make_unique<TForm1>(std::vector<std::string>{"data"});
    Okno->Nazev_Zalohy = "DATA";
    Q(*Okno).show();
    // The watchdog's clocks are the test's: the monotonic one moves when a test moves it,
    // the wall clock with it unless a test steps it.
    Monotonni_ms = [this] { return Ted_ms; };
    Stena_ms = [this] { return Monotonni_ms() + Posun_Steny_ms; };
    Pauza = [this](int Sekundy) {
      Pauzy.push_back({Q(*Okno).palette().color(QPalette::Window),
                       Q(*Okno).Label_Status->text().toStdString()});
      Celkem_Sekund += Sekundy;
    };
  }

  void TearDown() override {
    Okno.reset();
    Prikaz_Pri_Udalosti.clear();
    platforma::Soket_Zurnalu = "/run/systemd/journal/socket";
    platforma::Soket_Syslogu = "/dev/log";
    Monotonni_ms = Puvodni_Hodiny;
    Stena_ms = Puvodni_Stena;
    Ukoncit_Proces_Behu = platforma::Ukoncit_Otevreny_Proces;
    Otevrit_Proces_Behu = platforma::Otevrit_Proces;
    Limit_Konce_ms = 30000;
    for (const char* Soubor : {"visi.txt", "visi_drive.txt"}) {
      if (!std::filesystem::exists(Adresar / Soubor)) continue;
      int64_t Zaloha_Pid = 0, Kopie_Pid = 0;
      std::istringstream(test::Precist(Adresar / Soubor)) >> Zaloha_Pid >> Kopie_Pid;
      Procesy.push_back(Zaloha_Pid);
      Procesy.push_back(Kopie_Pid);
    }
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

  // Waits (5 s at most) for the backup started again to note its arguments.
  void Dockat_Startu() const {
    test::Dockat([this] { return std::filesystem::exists(Adresar / "spusteno.txt"); }, 5, 50);
  }

  // A hung backup of the job Nazev with its copy tool as its child: their ids.
  std::pair<int64_t, int64_t> Zaseknuta_Zaloha(const std::string& Nazev) {
    return test::hlidac::Zaseknuta_Zaloha(Adresar, Nazev, Procesy);
  }

  void Zaloha_Radek(const std::string& Hostitel, const std::string& Zdroj,
                    const std::string& Nazev = "data") {
    test::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) values ('pc1', " +
                              SQL_Retezec(Nazev) + ", " + SQL_Retezec(Hostitel) + ", " +
                              SQL_Retezec(Zdroj) + ")");
  }

  // A run record; Necinnost is how long ago the last activity was, Zacatek how long ago
  // the run began, in seconds.
  void Beh(const std::string& Ukonceno, int Necinnost, int64_t P1, int64_t P2, int Zacatek = 0) {
    test::Provest(Relace,
                  "insert into trivasto_log (pc, data_name, spusteno, ukonceno, id_procesu_trivasto,"
                  " id_procesu_robocopy, posledni_aktivita) values ('pc1', 'data', now() - interval " +
                      std::to_string(Zacatek) + " second, '" + Ukonceno + "', " +
                      std::to_string(P1) + ", " + std::to_string(P2) + ", now() - interval " +
                      std::to_string(Necinnost) + " second)");
  }

  // The job as the lookup leaves it, without running the lookup itself.
  void Sledovat(bool Vzdalena) {
    Zaloha.pc = "pc1";
    Zaloha.data_name = "data";
    Vzdalena_Zaloha = Vzdalena;
    Okno->Timer_Aktivity->Spustit();
  }

  // The watchdog watches the record for one whole limit, a check every ten seconds; what
  // the window showed meanwhile is forgotten, so a test sees the check at the limit alone.
  void Odsledovat() {
    for (int64_t t = 0; t < Ini.Doba_Necinnosti * INT64_C(60000); t += 10000) {
      Okno->Timer_AktivityTimer();
      Ted_ms += 10000;
    }
    Pauzy.clear();
    Celkem_Sekund = 0;
  }

  // The events the journal received since the last call: their fields.
  std::vector<std::map<std::string, std::string>> Udalosti() {
    std::vector<std::map<std::string, std::string>> V;
    for (const std::string& D : Zurnal->Prijate()) V.push_back(test::Pole_Zurnalu(D));
    return V;
  }

  std::vector<std::string> OK() const { return Radky(Adresar / "OK.log"); }
  std::vector<std::string> Chyby() const { return Radky(Adresar / "ERRORS.log"); }

  test::Docasny_Adresar Adresar_;
  const std::filesystem::path& Adresar = Adresar_.Cesta();
  std::unique_ptr<TForm1> Okno;
  std::vector<TZaznam> Pauzy;
  int Celkem_Sekund = 0;
  std::vector<int64_t> Procesy;
  const std::function<int64_t()> Puvodni_Hodiny = Monotonni_ms;
  const std::function<int64_t()> Puvodni_Stena = Stena_ms;
  int64_t Ted_ms = 1000000;
  int64_t Posun_Steny_ms = INT64_C(1800000000000);
  std::unique_ptr<test::Prijemce_Datagramu> Zurnal;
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
    // The message's own CR before the statement, as the family's logs have it.
    EXPECT_EQ(Log[0].substr(0, Chyba.size() + 12), Chyba + "\rSQL dotaz: ");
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
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Beh("0000-00-00 00:00:00", 2 * 86400, P1, P2);  // silent for two days
  Sledovat(false);
  Odsledovat();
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

  // The restart: Trivasto.exe of the program's folder with the job name as one argument,
  // running in that folder (this test runs in another).
  Dockat_Startu();
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nDATA\n");
  ASSERT_NE(std::filesystem::current_path(), std::filesystem::canonical(Adresar));
  EXPECT_EQ(test::Precist(Adresar / "slozka.txt"), std::filesystem::canonical(Adresar).string() + "\n");

  ASSERT_EQ(Pauzy.size(), 6u);
  EXPECT_EQ(Pauzy[3].Text, "Ukončuji TRIVASTO.EXE, proces: " + T1 + "... OK");
  EXPECT_EQ(Pauzy[3].Barva, QColor(255, 0, 0));
  EXPECT_EQ(Pauzy[4].Text, "Ukončuji ROBOCOPY.EXE, proces: " + T2 + "... OK");
  EXPECT_EQ(Pauzy[5].Text, "Spouštím aplikaci TRIVASTO.EXE / DATA...");
  EXPECT_EQ(Celkem_Sekund, 1 + 1 + 1 + 1 + 1 + 10);
  EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());  // watching goes on
  EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);
}

TEST_F(Hlidac, CopyToolIsTheRunsOnlyByItsBackupOrWhenOrphanedByTheJobsFolders) {
  // The record names no backup (0) and a copy tool that has run since before the run's
  // last activity. Orphaned (its backup died), it is the run's when it copies from or to
  // the job's folders; its age alone says nothing. Started by another job's backup that
  // lives, it is never the run's, whatever it copies.
  std::filesystem::remove(Adresar / "RoboCopy.exe");
  std::filesystem::copy_file("/bin/sh", Adresar / "RoboCopy.exe");
  Ini.Doba_Necinnosti = 0;  // every running record counts as inactive
  const std::string Zdroj = (Adresar / "zdroj").string();
  struct Pripad {
    const char* Nazev;
    const char* Zaloha;  // whose backup started the copy tool
    bool Osirela;        // that backup has died
    std::string Kopiruje;
    bool Konci;
  };
  const std::vector<Pripad> Pripady = {
      {"orphaned, copying the job's source", "data", true, Zdroj + "/Dokumenty", true},
      {"orphaned, copying elsewhere", "data", true, "/jinde", false},
      {"another job's backup lives, copying this job's source", "jina", false, Zdroj, false},
  };
  for (const Pripad& P : Pripady) {
    SCOPED_TRACE(P.Nazev);
    for (const char* Soubor : {"OK.log", "ERRORS.log", "spusteno.txt"})
      std::filesystem::remove(Adresar / Soubor);
    test::Provest(Relace, "delete from trivasto_log");
    Okno->Sledovani = TSledovani();
    test::Zapsat(Adresar / "kopie_zdroj", P.Kopiruje);
    const auto [P1, P2] = Zaseknuta_Zaloha(P.Zaloha);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    if (P.Osirela) {
      kill(static_cast<pid_t>(P1), SIGKILL);
      ASSERT_TRUE(Pockat_Na_Konec(P1));
    }
    Beh("0000-00-00 00:00:00", 0, 0, P2);
    Sledovat(false);
    Zaloha.zdroj = Utf8_Na_Cp1250(Zdroj);
    Zaloha.cil = "/zaloha/jinam";
    Okno->Timer_AktivityTimer();
    const auto Log = OK();
    ASSERT_EQ(Log.size(), 5u);
    EXPECT_EQ(Log[1], "    -> ukončení aplikace Trivasto.exe: PID = 0");  // no OK or ERROR
    EXPECT_EQ(Log[2], "    -> ukončení aplikace RoboCopy.exe: PID = " + std::to_string(P2));
    EXPECT_EQ(Log[4], "Spouštím aplikaci Trivasto.exe / DATA");
    if (P.Konci) {
      EXPECT_TRUE(Pockat_Na_Konec(P2));
      EXPECT_EQ(Log[3], "    -> ukončení aplikace RoboCopy.exe: OK");
      EXPECT_TRUE(Chyby().empty());
    } else {
      EXPECT_TRUE(Proces_Bezi(P2));
      EXPECT_EQ(Log[3], "    -> ukončení aplikace RoboCopy.exe: ERROR");
      EXPECT_EQ(Chyby(), (std::vector<std::string>{"Chyba ve funkci TerminateProcessByID č. 3..."}));
    }
    if (!P.Osirela) EXPECT_TRUE(Proces_Bezi(P1));
    ASSERT_GE(Pauzy.size(), 4u);
    EXPECT_EQ(Pauzy[3].Text, "Ukončuji TRIVASTO.EXE, proces: 0...");
    EXPECT_EQ(Pauzy[3].Barva, QColor(255, 0, 0));
    Dockat_Startu();
    EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nDATA\n");
    kill(static_cast<pid_t>(P1), SIGKILL);
    kill(static_cast<pid_t>(P2), SIGKILL);
    Pauzy.clear();
  }
}

TEST_F(Hlidac, CopyToolStatusIsGrayAndAnotherProgramIsNeverEnded) {
  const int64_t Jiny = Spustit("jiny_program", "60");
  Beh("0000-00-00 00:00:00", 3600, Jiny, 0);
  Sledovat(false);
  Odsledovat();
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
  const int64_t P1 = Zaseknuta_Zaloha("data").first;
  Beh("0000-00-00 00:00:00", 3600, P1, 0);
  Sledovat(true);
  Odsledovat();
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
  EXPECT_EQ(Log[0].rfind("Chyba při čtení řídící databáze (záloha DATA)... SQL dotaz: "
                         "set statement wsrep_sync_wait=1 for select r.*,",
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


// ---- whose processes are ended ----

TEST_F(Hlidac, ProcessesThatAreNotTheRunsAreLeftAloneAndTheBackupStartedAgain) {
  struct Pripad {
    const char* Nazev;
    std::function<std::pair<int64_t, int64_t>()> Zaznam;  // the ids the record names
    bool Konci_P1, Konci_P2;
    bool Start = true;  // false: a backup of the job lives on, so none is started
  };
  std::vector<int64_t> Ostatni;  // every process of the case, to tell which still run
  // The copy tool that the run's backup started and the record does not name: the run's,
  // ended with it.
  int64_t Nepojmenovana = 0;
  auto Zaloha = [&](const std::string& Nazev) {
    const auto P = Zaseknuta_Zaloha(Nazev);
    Ostatni.push_back(P.first);
    Ostatni.push_back(P.second);
    return P;
  };
  const std::vector<Pripad> Pripady = {
      {"the run's own, the job name in another letter case",
       [&] { const auto P = Zaloha("Data"); Beh("0000-00-00 00:00:00", 3600, P.first, P.second); return P; },
       true, true},
      {"the run's own, the copy tool started through a command interpreter",
       [&] {
         test::Zapsat(Adresar / "pres_sh", "");
         const auto P = Zaloha("data");
         std::filesystem::remove(Adresar / "pres_sh");
         Beh("0000-00-00 00:00:00", 3600, P.first, P.second);
         return P;
       },
       true, true},
      {"another job's backup and copy tool under the record's ids",
       [&] { const auto P = Zaloha("jina"); Beh("0000-00-00 00:00:00", 3600, P.first, P.second); return P; },
       false, false},
      {"a backup of this job started after the run began",
       [&] {
         const auto P = Zaloha("data");
         Beh("0000-00-00 00:00:00", 3600, P.first, P.second, 3600);
         return P;
       },
       false, false, false},
      {"the run's backup, another job's copy tool",
       [&] {
         const auto Nase = Zaloha("data");
         const auto Cizi = Zaloha("jina");
         Nepojmenovana = Nase.second;
         Beh("0000-00-00 00:00:00", 3600, Nase.first, Cizi.second);
         return std::make_pair(Nase.first, Cizi.second);
       },
       true, false},
  };
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Nazev);
    Ostatni.clear();
    Nepojmenovana = 0;
    for (const char* Soubor : {"OK.log", "ERRORS.log", "spusteno.txt"})
      std::filesystem::remove(Adresar / Soubor);
    const auto [P1, P2] = P.Zaznam();
    Sledovat(false);
    Odsledovat();
    Okno->Timer_AktivityTimer();

    EXPECT_EQ(Pockat_Na_Konec(P1), P.Konci_P1);
    EXPECT_EQ(Pockat_Na_Konec(P2), P.Konci_P2);
    for (int64_t Pid : Ostatni)
      if (Pid != P1 && Pid != P2 && Pid != Nepojmenovana) EXPECT_TRUE(Proces_Bezi(Pid)) << Pid;
    // Its lines follow the named copy tool's.
    const size_t Navic = Nepojmenovana ? 2 : 0;
    if (Nepojmenovana) EXPECT_TRUE(Pockat_Na_Konec(Nepojmenovana));
    const auto Log = OK();
    ASSERT_EQ(Log.size(), (P.Start ? 6u : 5u) + Navic);
    EXPECT_EQ(Log[2], std::string("    -> ukončení aplikace Trivasto.exe: ") + (P.Konci_P1 ? "OK" : "ERROR"));
    EXPECT_EQ(Log[4], std::string("    -> ukončení aplikace RoboCopy.exe: ") + (P.Konci_P2 ? "OK" : "ERROR"));
    if (Nepojmenovana) {
      EXPECT_EQ(Log[5], "    -> ukončení aplikace RoboCopy.exe: PID = " + std::to_string(Nepojmenovana));
      EXPECT_EQ(Log[6], "    -> ukončení aplikace RoboCopy.exe: OK");
    }
    const size_t Cizich = !P.Konci_P1 + !P.Konci_P2;
    std::vector<std::string> Ocekavane(Cizich, "Chyba ve funkci TerminateProcessByID č. 3...");
    if (P.Start) {
      EXPECT_EQ(Log[5 + Navic], "Spouštím aplikaci Trivasto.exe / DATA");
      Dockat_Startu();
      EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nDATA\n");
    } else {
      Ocekavane.push_back("Záloha DATA již běží (TRIVASTO.EXE, PID " + std::to_string(P1) +
                          "); zálohu znovu nespouštím...");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_FALSE(std::filesystem::exists(Adresar / "spusteno.txt"));
    }
    EXPECT_EQ(Chyby(), Ocekavane);
    for (int64_t Pid : Ostatni) kill(static_cast<pid_t>(Pid), SIGKILL);
    for (int64_t Pid : Ostatni) Pockat_Na_Konec(Pid);
    Okno->Sledovani = TSledovani();
  }
}

TEST_F(Hlidac, ServerClockHoursAwayFromThisComputerStillFindsTheRunsProcesses) {
  // Both the backup and the watchdog speak to a server whose time zone is far from this
  // computer's: the run's age comes from the server, the processes' from here.
  for (const char* Zona : {"+11:00", "-09:30"}) {
    SCOPED_TRACE(Zona);
    Okno->Sledovani = TSledovani();  // each zone's hang as the first
    std::filesystem::remove(Adresar / "OK.log");
    test::Provest(Relace, std::string("set time_zone='") + Zona + "'");
    const Pri_Kazdem_Spojeni Zona_Serveru(std::string("set time_zone='") + Zona + "'");
    const auto [P1, P2] = Zaseknuta_Zaloha("data");
    Beh("0000-00-00 00:00:00", 3600, P1, P2);
    Sledovat(false);
    Odsledovat();
    Okno->Timer_AktivityTimer();
    EXPECT_TRUE(Pockat_Na_Konec(P1));
    EXPECT_TRUE(Pockat_Na_Konec(P2));
    const auto Log = OK();
    ASSERT_EQ(Log.size(), 6u);
    EXPECT_EQ(Log[2], "    -> ukončení aplikace Trivasto.exe: OK");
    EXPECT_EQ(Log[4], "    -> ukončení aplikace RoboCopy.exe: OK");
  }
  EXPECT_FALSE(std::filesystem::exists(Adresar / "ERRORS.log"));
}

TEST_F(Hlidac, IdleTimeIsTheTimeElapsedAcrossTheSummerTimeChange) {
  // The server's clock set to moments around the changes of 2027 in Prague; the last
  // activity written as the backup writes it, in the zone's wall-clock time.
  struct Pripad {
    const char* Nazev;
    const char* Aktivita;
    std::string Ted;  // an expression of the server's now, in seconds since 1970
    int64_t Sekundy;
  };
  const std::vector<Pripad> Pripady = {
      {"an activity at 01:59:50 CET seen at 03:00:10 CEST", "2027-03-28 01:59:50",
       "unix_timestamp('2027-03-28 03:00:10')", 20},
      {"in the repeated hour, both at its second pass", "2027-10-31 02:00:05",
       "unix_timestamp('2027-10-31 03:00:15') - 3600", 10},
      {"written at the first pass, seen 20 s later at the second", "2027-10-31 02:59:50",
       "unix_timestamp('2027-10-31 03:00:10') - 3600", 0},
      {"two days of silence across the spring change", "2027-03-26 03:00:00",
       "unix_timestamp('2027-03-28 03:00:10')", 2 * 86400 + 10 - 3600},
  };
  Ini.Doba_Necinnosti = 100000;  // only the idle time is looked at
  ASSERT_EQ(SQL_Dotaz(SQL, "set time_zone='Europe/Prague'"), 0)
      << "the server has no named time zones loaded";
  SQL_Odpojit(SQL);  // each check connects anew, as the server is set up below
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Nazev);
    Pauzy.clear();
    test::Provest(Relace, "delete from trivasto_log");
    test::Provest(Relace, std::string("insert into trivasto_log (pc, data_name, posledni_aktivita) "
                                      "values ('pc1', 'data', '") + P.Aktivita + "')");
    const Pri_Kazdem_Spojeni Hodiny_Serveru("set time_zone='Europe/Prague'; set timestamp=" + P.Ted);
    Sledovat(false);
    Okno->Timer_AktivityTimer();
    ASSERT_EQ(Pauzy.size(), 3u);
    EXPECT_EQ(Pauzy[2].Text, "Poslední aktivita: " + std::to_string(P.Sekundy) + " s");
  }
  EXPECT_FALSE(std::filesystem::exists(Adresar / "OK.log"));
}

TEST_F(Hlidac, HangIsJudgedOnlyAfterTheWatchdogWatchedItForTheWholeLimit) {
  // The record is idle for an hour by the server's clock, but the backup could not write:
  // the database failed the checks, this computer stood still, its clock stepped. Each
  // begins the watch anew, and the run is acted on a whole limit after it, not before.
  struct Pripad {
    const char* Nazev;
    std::function<void()> Porucha;
  };
  const std::vector<Pripad> Pripady = {
      {"the watchdog's own start (a new one knows nothing watched)",
       [&] { Okno->Sledovani = TSledovani(); }},
      {"checks that failed for longer than three intervals (one alone is no gap)",
       [&] {
         test::Provest(Relace, "rename table trivasto_log to trivasto_log_pryc");
         for (int i = 0; i < 4; ++i) {
           Ted_ms += 10000;
           Okno->Timer_AktivityTimer();
         }
         test::Provest(Relace, "rename table trivasto_log_pryc to trivasto_log");
       }},
      {"checks further apart than three intervals (a paused computer)", [&] { Ted_ms += 31000; }},
      {"this computer's wall clock stepped an hour", [&] { Posun_Steny_ms += 3600000; }},
      {"its wall clock stepped back", [&] { Posun_Steny_ms -= 6000; }},
  };
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Nazev);
    for (const char* Soubor : {"OK.log", "ERRORS.log", "spusteno.txt"})
      std::filesystem::remove(Adresar / Soubor);
    test::Provest(Relace, "delete from trivasto_log");
    Beh("0000-00-00 00:00:00", 3600, 0, 0);
    Okno->Sledovani = TSledovani();
    Sledovat(false);
    // Watched for 50 s, then the disruption.
    for (int i = 0; i < 6; ++i) {
      Okno->Timer_AktivityTimer();
      Ted_ms += 10000;
    }
    Ted_ms -= 10000;
    P.Porucha();
    // A minute of checks after it, the last one short of the limit: nothing is done.
    for (int i = 0; i < 6; ++i) {
      Okno->Timer_AktivityTimer();
      Ted_ms += 10000;
    }
    Ted_ms -= 1000;
    Okno->Timer_AktivityTimer();
    // Nothing but, after a failed check, the line that says the outage is over.
    auto Log_Pred = OK();
    std::erase_if(Log_Pred, [](const std::string& R) { return R.rfind("Řídící databázi opět čtu", 0) == 0; });
    EXPECT_TRUE(Log_Pred.empty());
    // At the limit the hang is acted on.
    Ted_ms += 1000;
    Okno->Timer_AktivityTimer();
    const auto Log = OK();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.back(), "Spouštím aplikaci Trivasto.exe / DATA");
    Dockat_Startu();
    Ted_ms += 10000;
  }
}

TEST_F(Hlidac, StartedBackupThatHangsBeforeItsRecordIsEndedAndAHangGetsBoundedStarts) {
  Ini.Pocet_Pokusu = 2;
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  test::Zapsat(Adresar / "viset", "");  // each backup started again hangs before its record
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  ASSERT_EQ(OK().size(), 6u) << (Chyby().empty() ? "" : Chyby()[0]);
  EXPECT_TRUE(Pockat_Na_Konec(P1));
  auto Spustena = [&] {
    int64_t Zaloha_Pid = 0, Kopie_Pid = 0;
    std::istringstream(test::Dockat_Obsahu(Adresar / "visi.txt")) >> Zaloha_Pid >> Kopie_Pid;
    std::filesystem::rename(Adresar / "visi.txt", Adresar / "visi_drive.txt");
    return std::make_pair(Zaloha_Pid, Kopie_Pid);
  };
  const auto [B1, K1] = Spustena();
  ASSERT_GT(B1, 0) << "the backup was not started";
  auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1001");

  // It is the run now: within the limit of its start nothing is done; a limit after it,
  // with no record of its own and no activity, it is ended with its copy tool and the
  // backup started once more. A further start is a line of the course log, no event.
  for (int i = 0; i < 6; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
    if (i < 5) EXPECT_TRUE(Proces_Bezi(B1)) << i;
  }
  EXPECT_TRUE(Pockat_Na_Konec(B1));
  EXPECT_TRUE(Pockat_Na_Konec(K1));
  const auto [B2, K2] = Spustena();
  ASSERT_GT(B2, 0);
  auto Log = OK();
  ASSERT_EQ(Log.size(), 13u);
  EXPECT_EQ(Log[7], "    -> ukončení aplikace Trivasto.exe: PID = " + std::to_string(B1));
  EXPECT_EQ(Log[8], "    -> ukončení aplikace Trivasto.exe: OK");
  EXPECT_EQ(Log[9], "    -> ukončení aplikace RoboCopy.exe: PID = " + std::to_string(K1));
  EXPECT_EQ(Log[10], "    -> ukončení aplikace RoboCopy.exe: OK");
  EXPECT_EQ(Log[11], "Spouštím aplikaci Trivasto.exe / DATA");
  EXPECT_EQ(Log[12], "Záloha DATA spuštěna znovu, 2. pokus z 2 (TRIVASTO.EXE, PID " + std::to_string(B2) + ")...");
  EXPECT_TRUE(Udalosti().empty());

  // Both starts used: a limit later one error and event 1010, nothing more started, and
  // the last backup left as it is; later checks add nothing.
  for (int i = 0; i < 9; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  const std::string Vzdano = "Záloha DATA byla spuštěna znovu 2krát a stále je nečinná; znovu ji již nespouštím...";
  EXPECT_EQ(Chyby(), (std::vector<std::string>{Vzdano}));
  U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1010");
  EXPECT_EQ(U[0].at("PRIORITY"), "3");
  EXPECT_EQ(U[0].at("MESSAGE"), Vzdano);
  EXPECT_EQ(OK().size(), 13u);
  EXPECT_TRUE(Proces_Bezi(B2));
  EXPECT_FALSE(std::filesystem::exists(Adresar / "visi.txt"));

  // A record of its own appears and hangs the same way (a full disk): no cure, the hang
  // stays given up.
  std::filesystem::remove(Adresar / "viset");
  Beh("0000-00-00 00:00:00", 3600, B2, K2);
  for (int i = 0; i < 7; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  EXPECT_TRUE(Proces_Bezi(B2));
  EXPECT_EQ(OK().size(), 13u);
  EXPECT_EQ(Chyby().size(), 1u);
  EXPECT_TRUE(Udalosti().empty());
  // The job works again: its activity goes on for a whole limit. When it hangs after
  // that, the hang is a new one with its own count, its processes named by the record;
  // the backup that ends at once leaves nothing to end the next time.
  for (int i = 1; i <= 7; ++i) {
    test::Provest(Relace, "update trivasto_log set posledni_aktivita = now() - interval " +
                              std::to_string(3600 - i) + " second");
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  for (int i = 0; i < 7; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  EXPECT_TRUE(Pockat_Na_Konec(B2));
  EXPECT_TRUE(Pockat_Na_Konec(K2));
  Log = OK();
  ASSERT_EQ(Log.size(), 19u);
  EXPECT_EQ(Log[15], "    -> ukončení aplikace Trivasto.exe: OK");
  EXPECT_EQ(Log[18], "Spouštím aplikaci Trivasto.exe / DATA");
  U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1001");
  EXPECT_NE(U[0].at("MESSAGE").find("; její procesy jsem ukončil a spustil ji znovu"), std::string::npos);
  Dockat_Startu();
  for (int i = 0; i < 6; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  Log = OK();
  ASSERT_EQ(Log.size(), 25u);
  EXPECT_EQ(Log[24], "Záloha DATA spuštěna znovu, 2. pokus z 2 (TRIVASTO.EXE, PID " +
                          Log[24].substr(Log[24].rfind(' ') + 1));
  EXPECT_EQ(Log[21], "    -> ukončení aplikace Trivasto.exe: ERROR");  // already gone
  EXPECT_TRUE(Udalosti().empty());
}

TEST_F(Hlidac, StartsOfAHangThatEndsAtOnceAreSaidTruthfully) {
  // The run's processes are gone already: the event does not say they were ended.
  Beh("0000-00-00 00:00:00", 3600, 0, 0);
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  const auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1001");
  EXPECT_NE(U[0].at("MESSAGE").find("; její procesy již neběžely, spustil jsem ji znovu (TRIVASTO.EXE, PID "),
            std::string::npos)
      << U[0].at("MESSAGE");
}

TEST_F(Hlidac, RunsProcessThatCannotBeEndedGetsNoSecondBackupBesideIt) {
  // What the system answers when it is asked to end a process of the run: it accepts and
  // the process stays (a process stuck in I/O on Windows), it refuses access, or it fails.
  struct Pripad {
    int Odpoved;
    std::string Duvod;
    std::vector<std::string> Chyby_Ukonceni;  // the function's own lines, per process
  };
  const std::vector<Pripad> Pripady = {
      {0, "proces po 1 s stále běží", {}},
      {4, "přístup odepřen", {"Chyba ve funkci TerminateProcessByID č. 3..."}},
      {2, "systém ukončení odmítl", {"Chyba ve funkci TerminateProcessByID č. 2..."}},
  };
  Limit_Konce_ms = 300;
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Odpoved);
    Okno->Sledovani = TSledovani();  // each case's hang as the first
    for (const char* Soubor : {"OK.log", "ERRORS.log", "spusteno.txt"})
      std::filesystem::remove(Adresar / Soubor);
    Ukoncit_Proces_Behu = [&](platforma::TProces&) { return P.Odpoved; };
    const auto [P1, P2] = Zaseknuta_Zaloha("data");
    Beh("0000-00-00 00:00:00", 3600, P1, P2);
    Sledovat(false);
    Odsledovat();
    Okno->Timer_AktivityTimer();

    EXPECT_TRUE(Proces_Bezi(P1));
    EXPECT_TRUE(Proces_Bezi(P2));
    const auto Log = OK();
    ASSERT_EQ(Log.size(), 5u);  // no start
    EXPECT_EQ(Log[2], "    -> ukončení aplikace Trivasto.exe: ERROR");
    EXPECT_EQ(Log[4], "    -> ukončení aplikace RoboCopy.exe: ERROR");
    std::vector<std::string> Ocekavane;
    for (const auto& [Program, Pid] : {std::pair{"TRIVASTO.EXE", P1}, std::pair{"ROBOCOPY.EXE", P2}}) {
      Ocekavane.insert(Ocekavane.end(), P.Chyby_Ukonceni.begin(), P.Chyby_Ukonceni.end());
      Ocekavane.push_back(std::string("Proces ") + Program + " (PID " + std::to_string(Pid) +
                          ") zálohy DATA nelze ukončit: " + P.Duvod + "; zálohu znovu nespouštím...");
    }
    EXPECT_EQ(Chyby(), Ocekavane);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(Adresar / "spusteno.txt"));
    EXPECT_TRUE(Okno->Timer_Aktivity->Bezi());
    EXPECT_EQ(Okno->Timer_Aktivity->Tag, 0);

    // The next check tries again, and then they end.
    Ukoncit_Proces_Behu = platforma::Ukoncit_Otevreny_Proces;
    Okno->Timer_AktivityTimer();
    EXPECT_TRUE(Pockat_Na_Konec(P1));
    EXPECT_TRUE(Pockat_Na_Konec(P2));
    ASSERT_EQ(OK().size(), 11u);
    EXPECT_EQ(OK()[10], "Spouštím aplikaci Trivasto.exe / DATA");
  }
}

TEST_F(Hlidac, RunsBackupIsFoundWhateverClockWroteTheRunsStartAndAFreshRunIsNotIdle) {
  // The run's start written by a clock behind the server's (another computer, a clock
  // stepped back, a paused virtual machine): the run looks older than its backup. The
  // backup has run since before the last activity, which is enough.
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  Ini.Doba_Necinnosti = 0;
  Beh("0000-00-00 00:00:00", 1, P1, P2, 9);
  Sledovat(false);
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Pockat_Na_Konec(P1));
  EXPECT_TRUE(Pockat_Na_Konec(P2));
  ASSERT_EQ(OK().size(), 6u);
  EXPECT_TRUE(Chyby().empty());

  // A run that has just begun has no activity yet: idle since it began, not for a day.
  Ini.Doba_Necinnosti = 1;
  Pauzy.clear();
  test::Provest(Relace, "insert into trivasto_log (pc, data_name, spusteno, ukonceno) values "
                        "('pc1', 'data', now() - interval 5 second, '0000-00-00 00:00:00')");
  Okno->Timer_AktivityTimer();
  ASSERT_EQ(Pauzy.size(), 3u);
  EXPECT_EQ(Pauzy[2].Text.rfind("Poslední aktivita: ", 0), 0u);
  EXPECT_LT(std::stoi(Pauzy[2].Text.substr(19)), 60);
  EXPECT_EQ(OK().size(), 6u);  // nothing ended
}

TEST_F(Hlidac, BackupOfTheJobThatRunsBesideTheHungRecordIsNeverJoinedByASecond) {
  // A backup of the job that the watchdog did not start runs (started by hand, with a
  // further argument): the hung record's processes are ended, none is started beside it,
  // and the error line names it once per limit.
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  test::Zapsat(Adresar / "viset", "");
  const int64_t Jina = Spustit("Trivasto.exe", "data /ruce");
  ASSERT_FALSE(test::Dockat_Obsahu(Adresar / "visi.txt").empty());
  std::filesystem::rename(Adresar / "visi.txt", Adresar / "visi_drive.txt");
  std::filesystem::remove(Adresar / "spusteno.txt");
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Pockat_Na_Konec(P1));
  const std::string Jiz_Bezi =
      "Záloha DATA již běží (TRIVASTO.EXE, PID " + std::to_string(Jina) + "); zálohu znovu nespouštím...";
  EXPECT_EQ(OK().size(), 5u);  // the record's lines, no start
  EXPECT_EQ(Chyby(), (std::vector<std::string>{Jiz_Bezi}));
  // That backup gets a limit; then the hang is acted on again, and refused again.
  for (int i = 0; i < 6; ++i) {
    Ted_ms += 10000;
    Okno->Timer_AktivityTimer();
  }
  const auto Log = Chyby();
  EXPECT_EQ(std::count(Log.begin(), Log.end(), Jiz_Bezi), 2);
  EXPECT_FALSE(std::filesystem::exists(Adresar / "spusteno.txt"));
  EXPECT_TRUE(Proces_Bezi(Jina));
}

TEST_F(Hlidac, RecordThatChangesBeforeTheEndEndsNothingAndStartsNothing) {
  // Between the first read and the end the backup writes: new activity, its end, or a
  // new run begins. The record is read again right before the end.
  const std::vector<std::pair<const char*, std::string>> Pripady = {
      {"new activity", "update trivasto_log set posledni_aktivita = now()"},
      {"the run ended", "update trivasto_log set ukonceno = now()"},
      {"another run", "insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) "
                      "values ('pc1', 'data', '0000-00-00 00:00:00', now() - interval 1 day)"},
  };
  const auto Zaznamenat = Pauza;
  for (const auto& [Nazev, Zmena] : Pripady) {
    SCOPED_TRACE(Nazev);
    std::filesystem::remove(Adresar / "OK.log");
    test::Provest(Relace, "delete from trivasto_log");
    const auto [P1, P2] = Zaseknuta_Zaloha("data");
    Beh("0000-00-00 00:00:00", 3600, P1, P2);
    Pauza = Zaznamenat;
    Okno->Sledovani = TSledovani();
    Sledovat(false);
    Odsledovat();
    // The backup writes while the window shows the idle time.
    Pauza = [&, Zmena = Zmena](int) {
      if (Q(*Okno).Label_Status->text().startsWith("Poslední aktivita")) test::Provest(Relace, Zmena);
    };
    Okno->Timer_AktivityTimer();
    EXPECT_EQ(OK(), (std::vector<std::string>{"Záznam zálohy DATA se mezitím změnil, nic neukončuji..."}));
    EXPECT_TRUE(Proces_Bezi(P1));
    EXPECT_TRUE(Proces_Bezi(P2));
    EXPECT_FALSE(std::filesystem::exists(Adresar / "spusteno.txt"));
    kill(static_cast<pid_t>(P1), SIGKILL);
    kill(static_cast<pid_t>(P2), SIGKILL);
    Pockat_Na_Konec(P1);
  }
  EXPECT_TRUE(Chyby().empty());
}

TEST_F(Hlidac, RunsProcessThatOutlivesItsEndIsHeldAndNothingStartsWhileItLives) {
  // The copy tool is asked to end and stays (stuck in I/O); the backup application ends.
  Limit_Konce_ms = 300;
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Ukoncit_Proces_Behu = [P2 = P2](platforma::TProces& P) {
    return P.Pid == P2 ? 0 : platforma::Ukoncit_Otevreny_Proces(P);
  };
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Pockat_Na_Konec(P1));
  ASSERT_EQ(OK().size(), 5u);
  ASSERT_EQ(Chyby().size(), 1u);
  EXPECT_EQ(Chyby()[0], "Proces ROBOCOPY.EXE (PID " + std::to_string(P2) +
                            ") zálohy DATA nelze ukončit: proces po 1 s stále běží; zálohu znovu nespouštím...");

  // The newest record now names nothing of it: once that record is watched for the
  // limit, the copy tool is still held.
  Beh("0000-00-00 00:00:00", 3600, 0, 0);
  Ted_ms += 10000;
  Odsledovat();
  Okno->Timer_AktivityTimer();
  ASSERT_EQ(Chyby().size(), 2u);
  EXPECT_EQ(Chyby()[1], "Proces ROBOCOPY.EXE (PID " + std::to_string(P2) +
                            ") zálohy DATA stále běží; zálohu znovu nespouštím...");
  const auto Log = OK();
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "Spouštím aplikaci Trivasto.exe / DATA"), 0);

  // Once it is gone, the backup starts.
  kill(static_cast<pid_t>(P2), SIGKILL);
  ASSERT_TRUE(Pockat_Na_Konec(P2));
  Ted_ms += 10000;
  Okno->Timer_AktivityTimer();
  EXPECT_EQ(OK().back(), "Spouštím aplikaci Trivasto.exe / DATA");
  Dockat_Startu();
}

TEST_F(Hlidac, ProcessThatCannotBeExaminedGetsNoSecondBackupBesideIt) {
  // The system refuses to let it be examined (pidfd_open refused by a seccomp profile or
  // an old kernel): it may be the run's backup.
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Otevrit_Proces_Behu = [](int64_t, platforma::TProces&) { return 1; };
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Proces_Bezi(P1));
  EXPECT_TRUE(Proces_Bezi(P2));
  EXPECT_EQ(OK().size(), 5u);
  const auto Log = Chyby();
  ASSERT_EQ(Log.size(), 4u);
  EXPECT_EQ(Log[0], "Chyba ve funkci TerminateProcessByID č. 1...");
  EXPECT_EQ(Log[1], "Proces TRIVASTO.EXE (PID " + std::to_string(P1) +
                        ") zálohy DATA nelze ukončit: proces nelze prověřit; zálohu znovu nespouštím...");
  EXPECT_FALSE(std::filesystem::exists(Adresar / "spusteno.txt"));
}

// ---- the events ----

TEST_F(Hlidac, RecoveredHangGivesOneEventWithItsFieldsAndRunsTheCommandOnce) {
  int64_t& Ted = Ted_ms;
  const std::filesystem::path Vystup = Adresar / "prikaz.txt";
  Prikaz_Pri_Udalosti = Utf8_Na_Cp1250(
      "printf '%s|%s|%s|%s|%s\\n' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_ZALOHA\" \"$TRIVASTO_POCITAC\" "
      "\"$TRIVASTO_PROCESY\" \"$TRIVASTO_TEXT\" >> '" + Vystup.string() + "'");
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  Sledovat(false);
  Odsledovat();
  Okno->Timer_AktivityTimer();
  ASSERT_EQ(OK().size(), 6u) << (Chyby().empty() ? "" : Chyby()[0]);
  EXPECT_TRUE(Pockat_Na_Konec(P1));

  const auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1001");
  EXPECT_EQ(U[0].at("PRIORITY"), "4");
  EXPECT_EQ(U[0].at("TRIVASTO_ZALOHA"), "DATA");
  EXPECT_EQ(U[0].at("TRIVASTO_POCITAC"), "PC1");
  const std::string Procesy = std::to_string(P1) + ", " + std::to_string(P2);
  EXPECT_EQ(U[0].at("TRIVASTO_PROCESY"), Procesy);
  const int Necinnost = std::stoi(U[0].at("TRIVASTO_NECINNOST"));
  EXPECT_GE(Necinnost, 3600);
  EXPECT_LT(Necinnost, 3700);
  EXPECT_EQ(U[0].at("TRIVASTO_POSLEDNI_AKTIVITA").size(), 19u);  // YYYY-MM-DD HH:MM:SS
  const std::string& Text = U[0].at("MESSAGE");
  EXPECT_EQ(Text.rfind("Záloha DATA byla nečinná ", 0), 0u) << Text;
  EXPECT_EQ(U[0].at("SYSLOG_IDENTIFIER"), "Trivasto_hlidac.exe");

  const std::string Radek = test::Dockat_Obsahu(Vystup, 30);
  EXPECT_EQ(Radek, "1001|DATA|PC1|" + Procesy + "|" + Text + "\n");

  // The next checks, the started backup not yet in the record: no event, no command.
  for (int i = 0; i < 3; ++i) {
    Ted += 10000;
    Okno->Timer_AktivityTimer();
  }
  EXPECT_TRUE(Udalosti().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(test::Precist(Vystup), Radek);
  EXPECT_TRUE(Chyby().empty());
}

TEST_F(Hlidac, FailedRecoveryGivesOneEventAcrossTheChecksThatMeetIt) {
  int64_t& Ted = Ted_ms;
  Ukoncit_Proces_Behu = [](platforma::TProces&) { return 2; };  // the system refuses
  const auto [P1, P2] = Zaseknuta_Zaloha("data");
  Beh("0000-00-00 00:00:00", 3600, P1, P2);
  Sledovat(false);
  Odsledovat();
  for (int i = 0; i < 3; ++i) {
    Okno->Timer_AktivityTimer();
    Ted += 10000;
  }
  const auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1002");
  EXPECT_EQ(U[0].at("PRIORITY"), "3");
  EXPECT_EQ(U[0].at("MESSAGE"), "Proces TRIVASTO.EXE (PID " + std::to_string(P1) +
                                    ") zálohy DATA nelze ukončit: systém ukončení odmítl; "
                                    "zálohu znovu nespouštím...");
  EXPECT_TRUE(Proces_Bezi(P1));
}

TEST_F(Hlidac, CommandThatFailsGivesOneErrorLineAndTheWatchGoesOn) {
  Prikaz_Pri_Udalosti = "exit 5";
  Beh("0000-00-00 00:00:00", 3600, 0, 0);
  Sledovat(true);  // a remote job's hang: observed only
  Odsledovat();
  Okno->Timer_AktivityTimer();
  const auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1006");
  EXPECT_TRUE(test::Dockat([this] { return !Chyby().empty(); }, 30, 20));
  EXPECT_EQ(Chyby(), (std::vector<std::string>{"Příkaz při události 1006 skončil s kódem 5..."}));
  EXPECT_TRUE(Okno->Timer_Konec->Bezi());
}

TEST_F(Hlidac, DatabaseOutageBeyondTheLimitGivesOneEventAndOneWhenItAnswers) {
  int64_t& Ted = Ted_ms;
  Beh("0000-00-00 00:00:00", 5, 0, 0);
  Sledovat(false);
  test::Provest(Relace, "rename table trivasto_log to trivasto_log_pryc");
  // Failures within the limit (a minute): none; past it, one, however long it lasts.
  for (int i = 0; i < 6; ++i) {
    Okno->Timer_AktivityTimer();
    Ted += 10000;
  }
  EXPECT_TRUE(Udalosti().empty());
  for (int i = 0; i < 3; ++i) {
    Okno->Timer_AktivityTimer();
    Ted += 10000;
  }
  auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1007");
  EXPECT_EQ(U[0].at("PRIORITY"), "3");
  EXPECT_EQ(U[0].at("MESSAGE"), "Chyba při čtení řídící databáze (záloha DATA)...");

  test::Provest(Relace, "rename table trivasto_log_pryc to trivasto_log");
  Okno->Timer_AktivityTimer();
  Okno->Timer_AktivityTimer();
  U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1008");
  EXPECT_EQ(U[0].at("PRIORITY"), "6");

  // A short failure afterwards says nothing.
  test::Provest(Relace, "rename table trivasto_log to trivasto_log_pryc");
  Okno->Timer_AktivityTimer();
  test::Provest(Relace, "rename table trivasto_log_pryc to trivasto_log");
  Okno->Timer_AktivityTimer();
  EXPECT_TRUE(Udalosti().empty());
}

TEST_F(Hlidac, LookupThatFindsNoJobGivesTheStartEvent) {
  Okno->Nacti_Zalohu();
  const auto U = Udalosti();
  ASSERT_EQ(U.size(), 1u);
  EXPECT_EQ(U[0].at("TRIVASTO_UDALOST"), "1009");
  EXPECT_EQ(U[0].at("MESSAGE"), "V řídící databázi \"" + Databaze + "\" nebyl nalezen žádný adekvátní záznam...");
}

}  // namespace
