// The installation's cases that need what only Linux makes here: access bits, a named
// pipe in the way, a symbolic link inside a removed directory.

#include <gtest/gtest.h>

#include "Aktualizuj_Test.h"
#include "platform/Soubory_Aktualizace.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

// A replaced file keeps its access bits (a private file stays private, a script stays
// runnable); a new file gets the usual ones and only the finishing program may run.
TEST_F(InstalaceTest, ReplacedFilesKeepTheirModes) {
  Na_Server("tajne.ini", "nove tajne");
  Na_Server("skript.sh", "#!/bin/sh\n");
  Na_Server("novy.txt", "novy");
  Na_Server("prog.exe", "novy program");
  Na_Server("aktualizace.dat", kDokonceni);
  const struct {
    const char* nazev;
    fs::perms prava;
  } mistni[] = {{"tajne.ini", fs::perms::owner_read | fs::perms::owner_write},
                {"skript.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
                {"prog.exe", fs::perms::owner_all}};
  for (const auto& m : mistni) {
    Zapsat(A() / m.nazev, "stare");
    fs::permissions(A() / m.nazev, m.prava);
    Nastavit_Cas(A() / m.nazev, "2024-01-01 10:00");
  }
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 5);
  EXPECT_EQ(a.Aktualizuj(false), 0);
  for (const auto& m : mistni) EXPECT_EQ(fs::status(A() / m.nazev).permissions(), m.prava) << m.nazev;
  EXPECT_EQ(Precist(A() / "tajne.ini"), "nove tajne");
  EXPECT_EQ(fs::status(A() / "novy.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(Spustitelny(A() / "aktualizace.dat"));
  EXPECT_FALSE(Spustitelny(A() / "prog.ex_"));  // a running program's new copy waits
  EXPECT_FALSE(Cekat_Na_Spusteni().empty());
}

// A pipe under a listed name cannot be backed up (and must not block the copy): the
// backup folder goes, earlier ones of the day stay.
TEST_F(InstalaceTest, PipeThatCannotBeBackedUpStopsTheCopy) {
  Na_Server("data.ini", "nova data");
  Na_Server("aktualizace.dat", kDokonceni);
  ASSERT_EQ(Nastroj({"/usr/bin/mkfifo", (A() / "data.ini").string()}), 0);
  fs::create_directory(A() / ("_Old_" + Dnes()));
  fs::create_directory(A() / ("_Old_" + Dnes() + "_0"));
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
  EXPECT_EQ(a.Aktualizuj(false), 1);
  const std::string b = Adresar_Programu() + "/_Old_" + Dnes() + "_1";
  EXPECT_NE(Log().find("Aktualizace: chyba: Windows.CopyFile(" + Adresar_Programu() + "/data.ini -> " +
                       b + "/data.ini)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Cp1250_Na_Utf8(b)));
  EXPECT_TRUE(fs::exists(A() / ("_Old_" + Dnes() + "_0")));
  EXPECT_FALSE(fs::exists(A() / "spusteno.txt"));
}

TEST_F(InstalaceTest, RemovedDirectoryLinkIsNeverFollowed) {
  fs::create_directories(A() / "x");
  fs::create_directory(tmp_ / "venku");
  Zapsat(tmp_ / "venku" / "cenne.txt", "zustane");
  fs::create_directory_symlink(tmp_ / "venku", A() / "x" / "odkaz");
  T_Aktualizace_Software::Smazat_Adresar(Adresar_Programu() + "/x/");
  EXPECT_FALSE(fs::exists(A() / "x"));
  EXPECT_EQ(Precist(tmp_ / "venku" / "cenne.txt"), "zustane");
}

// The update's work folders are made new and are the user's alone (rwx------), so a
// backed-up ftp.ini is nobody else's to read; a dangling link of the name counts as taken.
TEST_F(InstalaceTest, WorkFolderIsNewAndOwnerOnly) {
  const std::string a = Adresar_Programu();
  ASSERT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(a + "/_Old_"), 0);
  EXPECT_EQ(fs::status(A() / "_Old_").permissions(), fs::perms::owner_all);
  EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(a + "/_Old_"), 1);
  fs::create_directory_symlink(tmp_ / "nikde", A() / "_Old_1");
  EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(a + "/_Old_1"), 1);
  EXPECT_FALSE(fs::exists(tmp_ / "nikde"));
  EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(a + "/chybi/_Old_"), 2);
}

}  // namespace
