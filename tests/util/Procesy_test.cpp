// Starting a program and ending it by its id, with this test program itself as the
// second process: the same on every system.

#include "util/Procesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/Pomocnik.h"
#include "common/Proces.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

using test::Dockat;

// Run only as the second process (the tests start this same program for it): writes
// its working folder to kde.txt there, then waits to be ended (two minutes at most).
TEST(PomocnyProces, DISABLED_Ceka) {
  {
    std::ofstream f(fs::current_path() / "kde.n", std::ios::binary);
    const std::u8string kde = fs::current_path().u8string();
    f << std::string(kde.begin(), kde.end());
  }
  fs::rename(fs::current_path() / "kde.n", fs::current_path() / "kde.txt");  // whole or not at all
  std::this_thread::sleep_for(std::chrono::minutes(2));
}

class Procesy : public ::testing::Test {
 protected:
  // Starts the second process in the test's folder; its id.
  int64_t Spustit() {
    const int64_t pid = test::Spustit_Pomocny_Test(d.Cesta(), "Ceka");
    EXPECT_GT(pid, 0);
    if (pid > 0) spustene.push_back(pid);
    return pid;
  }
  void TearDown() override {
    for (int64_t pid : spustene) Ukoncit_Proces(pid, test::Nazev_Programu_Testu());
  }
  test::Docasny_Adresar d;
  std::vector<int64_t> spustene;
};

TEST_F(Procesy, StartedProgramRunsInTheCallersFolderAndEndsOnlyUnderItsOwnName) {
  const int64_t pid = Spustit();
  ASSERT_GT(pid, 0);
  const std::string kde = test::Dockat_Obsahu(d / "kde.txt");
  ASSERT_FALSE(kde.empty()) << "the second process did not say where it runs";
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(kde.begin(), kde.end())), d.Cesta(), ec)) << kde;
  // Another program's name: the process is left alone.
  EXPECT_EQ(Ukoncit_Proces(pid, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(pid, "ROBOCOPY.EXE"), 3);
  // Its own name, in other letter case than the file's, ends it; once it is gone,
  // nothing is there to end.
  EXPECT_EQ(Ukoncit_Proces(pid, test::Nazev_Programu_Testu()), 0);
  EXPECT_TRUE(Dockat([&] { return Ukoncit_Proces(pid, test::Nazev_Programu_Testu()) == 3; }))
      << "the ended process is still there";
}

TEST_F(Procesy, OpenedProcessTellsItsProgramCommandLineParentAndAgeAndIsEndedThroughIt) {
  const int64_t pid = Spustit();
  ASSERT_FALSE(test::Dockat_Obsahu(d / "kde.txt").empty()) << "the second process did not start";
  platforma::TProces Ja, Potomek;
  ASSERT_EQ(platforma::Otevrit_Proces(test::Id_Tohoto_Procesu(), Ja), 0);
  ASSERT_EQ(platforma::Otevrit_Proces(pid, Potomek), 0);
  EXPECT_TRUE(platforma::Proces_Je_Program(Potomek, Velka_Pismena(test::Nazev_Programu_Testu())));
  EXPECT_FALSE(platforma::Proces_Je_Program(Potomek, "TRIVASTO.EXE"));
  ASSERT_EQ(Potomek.Argumenty.size(), 3u);  // the program, the filter, the switch
  EXPECT_EQ(Potomek.Argumenty[1], "--gtest_filter=PomocnyProces.DISABLED_Ceka");
  EXPECT_EQ(Potomek.Rodic, test::Id_Tohoto_Procesu());
  EXPECT_LE(Ja.Start_ms, Potomek.Start_ms);
  EXPECT_GE(Potomek.Vek_ms, 0);
  EXPECT_LE(Potomek.Vek_ms, Ja.Vek_ms);

  // Started by this process, after it: as the copy tool of a run whose backup this is.
  const std::string Program = test::Nazev_Programu_Testu();
  EXPECT_TRUE(Je_Kopie_Behu(Potomek, Program, &Ja, {}, {}));
  EXPECT_FALSE(Je_Kopie_Behu(Ja, Program, &Potomek, {}, {}));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, "ROBOCOPY.EXE", &Ja, {}, {}));
  // Without the run's backup (its parent is another program): the run's only when it has
  // run since before the run's last activity and copies the job's folders, here its
  // filter standing in for a folder.
  const std::string Slozka = Potomek.Argumenty[1];
  const TZaloha_Kopie Nase{"TRIVASTO.EXE", "/jinde", Slozka};
  EXPECT_TRUE(Je_Kopie_Behu(Potomek, Program, nullptr, {-1, 0}, Nase));
  EXPECT_TRUE(Je_Kopie_Behu(Potomek, Program, nullptr, {-1, 0}, {"TRIVASTO.EXE", Slozka + "/", ""}));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, nullptr, {-1, 0}, {"TRIVASTO.EXE", "/jinde", ""}));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, nullptr, {-1, 0}, {}));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, nullptr, {}, Nase));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, nullptr,
                             {-1, Potomek.Vek_ms + Tolerance_Veku_ms + 5000}, Nase));
  // Its parent a living backup application that is not the run's (this program standing
  // in for another job's backup): never the run's, whatever its age and folders.
  const TZaloha_Kopie Cizi{Velka_Pismena(Program), Slozka, Slozka};
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, nullptr, {-1, 0}, Cizi));
  EXPECT_FALSE(Je_Kopie_Behu(Potomek, Program, &Potomek, {-1, 0}, Cizi));
  EXPECT_TRUE(Je_Kopie_Behu(Potomek, Program, &Ja, {-1, 0}, Cizi));
  // The copy tools this process started, held for ending.
  std::vector<platforma::TProces> Kopie;
  Kopie_Spustene(Ja, Program, Velka_Pismena(Program), Kopie);
  ASSERT_EQ(Kopie.size(), 1u);
  EXPECT_EQ(Kopie[0].Pid, pid);
  EXPECT_NE(Kopie[0].Drzeni, -1);
  Kopie.clear();
  Kopie_Spustene(Potomek, Program, Velka_Pismena(Program), Kopie);
  EXPECT_TRUE(Kopie.empty());
  // As a run's backup application: its first parameter names the job, whatever follows.
  EXPECT_FALSE(Je_Zaloha_Behu(Potomek, Program, "DATA", {}));
  EXPECT_TRUE(Je_Zaloha_Behu(Potomek, Program, "--GTEST_FILTER=POMOCNYPROCES.disabled_ceka", {}));

  // The list of the program's processes names the second one, with its command line.
  std::vector<platforma::TProces> Seznam;
  ASSERT_TRUE(platforma::Procesy_Programu(Velka_Pismena(Program), Seznam));
  const auto Nalez = std::find_if(Seznam.begin(), Seznam.end(),
                                  [&](const platforma::TProces& P) { return P.Pid == pid; });
  ASSERT_NE(Nalez, Seznam.end());
  ASSERT_EQ(Nalez->Argumenty, Potomek.Argumenty);
  EXPECT_EQ(Nalez->Rodic, test::Id_Tohoto_Procesu());
  EXPECT_EQ(Nalez->Drzeni, -1);  // only looked at

  EXPECT_FALSE(platforma::Proces_Skoncil(Potomek));
  EXPECT_EQ(platforma::Ukoncit_Otevreny_Proces(Potomek), 0);
  EXPECT_TRUE(Dockat([&] { return platforma::Proces_Skoncil(Potomek); }));
  EXPECT_EQ(platforma::Ukoncit_Otevreny_Proces(Potomek), 3);
  platforma::TProces Pryc;
  EXPECT_EQ(platforma::Otevrit_Proces(pid, Pryc), 3);
}

TEST_F(Procesy, NoSuchProcessOrProgram) {
  EXPECT_EQ(Ukoncit_Proces(0, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(-1, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(INT64_C(1) << 40, "TRIVASTO.EXE"), 3);
  // A program that is not there is not started, and the system says why.
  int64_t pid = 77;
  std::string duvod;
  EXPECT_FALSE(Spustit_Program(Utf8_Na_Cp1250(d.Text()) + "/neni.exe", "a", true, pid, &duvod));
  EXPECT_EQ(pid, 0);
  EXPECT_FALSE(duvod.empty());
}

}  // namespace
