// The INI module's ways with Linux's own file system: permission bits, links, a full
// disk and a lock held by another process.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "common/Pomocnik.h"
#include "common/Poruchy.h"
#include "util/Rutiny.h"
#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "config/Soubor_Hesla.h"
#include "tests/config/Ini_Pomocnik.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

using test::C;
using test::IniTest;

TEST_F(IniTest, WriteKeepsModeAndSymlinkAndLeavesNoTemporaryFile) {
  Zapsat("[S]\r\nK=1\r\n");
  fs::permissions(Soubor(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(Soubor(), adr_ / "odkaz.ini");
  TIniSoubor odkaz(Utf8_Na_Cp1250((adr_ / "odkaz.ini").string()));
  ASSERT_TRUE(odkaz.Zapsat_Text("S", "K", "2"));
  EXPECT_TRUE(fs::is_symlink(adr_ / "odkaz.ini"));
  EXPECT_EQ(Obsah(), "[S]\r\nK=2\r\n");
  EXPECT_EQ(fs::status(Soubor()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  size_t polozek = 0;
  for (const auto& e : fs::directory_iterator(adr_.Cesta())) polozek += e.exists() ? 1 : 0;
  EXPECT_EQ(polozek, 2u);
}

// The file may hold passwords: its new copy is nobody's but its owner's from the moment
// it is made until it has the old file's mode. Another user (a thread with other file
// system ids, which takes root's overrides away from it) watches the folder with
// inotify and opens every file the moment it appears, while the file is rewritten.
TEST_F(IniTest, NewCopyOfPrivateFileIsNeverOpenToAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's view needs root";
  // A file of some size, so that writing it takes a moment the watch can fall into.
  Zapsat(C("[Aktualizace]\r\nZdroj 1 heslo=tajne\r\n[Jine]\r\nX=") + std::string(4 << 20, 'x') + "\r\n");
  fs::permissions(Soubor(), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(adr_.Cesta(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  std::atomic<int> stav{0};  // 1 watching, -1 could not watch, 2 stop
  int videno = 0, otevreno = 0;
  std::thread cizi([&] {
    ::syscall(SYS_setfsgid, 65534);
    ::syscall(SYS_setfsuid, 65534);
    const int in = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const int dir = ::open(adr_.Cesta().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (in < 0 || dir < 0 || ::inotify_add_watch(in, adr_.Cesta().c_str(), IN_CREATE) < 0) {
      stav = -1;
      return;
    }
    stav = 1;
    alignas(inotify_event) char buf[4096];
    while (stav != 2) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n <= 0) {
        std::this_thread::yield();
        continue;
      }
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) {
          ++videno;
          const int fd = ::openat(dir, e->name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
          if (fd >= 0) {
            ++otevreno;
            ::close(fd);
          }
        }
        p += sizeof(inotify_event) + e->len;
      }
    }
    ::close(dir);
    ::close(in);
  });
  while (stav == 0) std::this_thread::yield();
  if (stav != 1) {
    cizi.join();
    FAIL() << "no inotify watch as another user";
  }
  for (int i = 0; i < 30; ++i)
    if (!Ini().Zapsat_Text("Aktualizace", "K", std::to_string(i))) {
      ADD_FAILURE() << "write " << i;
      break;
    }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stav = 2;
  cizi.join();
  EXPECT_GT(videno, 0);  // the watch saw the new copies being made
  EXPECT_EQ(otevreno, 0);
  EXPECT_EQ(fs::status(Soubor()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

std::set<std::string> Jmena_V(const fs::path& Adresar) {
  std::set<std::string> jmena;
  for (const auto& e : fs::directory_iterator(Adresar)) jmena.insert(e.path().filename());
  return jmena;
}

// The file system full to its last block: a write that needs one more block fails and
// leaves every byte of the file as it was, however the file would be written; a
// change that fits into the file's last block is written.
TEST(IniPlnyDisk, WriteThatDoesNotFitFailsAndKeepsEveryByte) {
  test::Maly_Disk disk;
  if (!disk.Pripojeno()) GTEST_SKIP() << disk.Duvod();
  // About 4000 bytes: one block, with some room left in it. The keys at its end are
  // what a cut write would lose first.
  const std::string obsah = "[Vypln]\r\n;" + std::string(3900, 'x') + "\r\n" +
                            C("[PC1 - TRIVASTO_HLIDAC.EXE]\r\nDoba nečinnosti=30\r\n") +
                            "[Update]\r\nAdresa=\\\\Server\r\n";
  ASSERT_LT(obsah.size(), 4000u);
  enum Zpusob { Nahrazeni, Dva_Odkazy, Slozka_Jen_Ke_Cteni };
  for (const Zpusob zpusob : {Nahrazeni, Dva_Odkazy, Slozka_Jen_Ke_Cteni}) {
    SCOPED_TRACE(zpusob);
    const fs::path slozka = disk / ("s" + std::to_string(zpusob));
    fs::create_directory(slozka);
    const fs::path soubor = slozka / "Trivasto.ini";
    test::Zapsat(soubor, obsah);
    if (zpusob == Dva_Odkazy) fs::create_hard_link(soubor, disk / "druhy.ini");
    if (zpusob == Slozka_Jen_Ke_Cteni) fs::permissions(slozka, fs::perms::owner_read | fs::perms::owner_exec);
    disk.Zaplnit();
    {
      test::Bez_Prava_Prepsat pravo;
      ASSERT_TRUE(pravo.Platne());
      const auto pred = Jmena_V(slozka);
      TIniSoubor ini(Utf8_Na_Cp1250(soubor.string()));
      EXPECT_FALSE(ini.Zapsat_Text("Vypln", "Dlouhy", std::string(500, 'd')));
      EXPECT_FALSE(ini.Zapsat_Text("Nova", "K", std::string(200, 'n')));
      EXPECT_EQ(test::Precist(soubor), obsah);
      EXPECT_EQ(Jmena_V(slozka), pred);  // no temporary file left behind
      EXPECT_EQ(ini.Cist_Cislo("PC1 - TRIVASTO_HLIDAC.EXE", C("Doba nečinnosti"), 1), 30);
      // Forty more bytes fit into the block the file has.
      ASSERT_TRUE(ini.Zapsat_Text("Update", "Adresa", "\\\\Server\\zalohy\\trivasto\\nova"));
      EXPECT_EQ(ini.Cist_Text("Update", "Adresa", ""), "\\\\Server\\zalohy\\trivasto\\nova");
      EXPECT_EQ(ini.Cist_Cislo("PC1 - TRIVASTO_HLIDAC.EXE", C("Doba nečinnosti"), 1), 30);
    }
    if (zpusob == Dva_Odkazy) {
      EXPECT_EQ(test::Precist(disk / "druhy.ini"), test::Precist(soubor));
      fs::remove(disk / "druhy.ini");
    }
    fs::permissions(slozka, fs::perms::owner_all);
    disk.Uvolnit();
  }
}

TEST_F(IniTest, PermissionsAndLinksOfTheFileAreRespected) {
  // A file nobody may write is left alone, root or not; a write that changes nothing
  // still succeeds.
  Zapsat("[S]\r\nK=1\r\n");
  fs::permissions(Soubor(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  TIniSoubor ini = Ini();
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", "2"));
  EXPECT_FALSE(ini.Zapsat_Text("S", "Novy", "2"));
  EXPECT_TRUE(ini.Zapsat_Text("S", "K", "1"));
  EXPECT_EQ(Obsah(), "[S]\r\nK=1\r\n");
  EXPECT_EQ(fs::status(Soubor()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Jmena_V(adr_.Cesta()), std::set<std::string>{"Trivasto.ini"});
  fs::remove(Soubor());

  // Both names of a hard-linked file keep one file with the new content.
  Zapsat("[S]\r\nK=1\r\n");
  fs::create_hard_link(Soubor(), adr_ / "druhy.ini");
  ASSERT_TRUE(ini.Zapsat_Text("S", "K", "2"));
  EXPECT_EQ(fs::hard_link_count(Soubor()), 2u);
  EXPECT_EQ(test::Precist(adr_ / "druhy.ini"), "[S]\r\nK=2\r\n");
  EXPECT_EQ(Jmena_V(adr_.Cesta()), (std::set<std::string>{"Trivasto.ini", "druhy.ini"}));
  fs::remove(adr_ / "druhy.ini");
  fs::remove(Soubor());

  // A link to a file not made yet makes it, relative to the link, and stays a link; a
  // link into a folder that does not exist, or a loop of links, writes nothing.
  fs::create_directory(adr_ / "cil");
  fs::create_symlink("cil/skutecny.ini", Soubor());
  ASSERT_TRUE(ini.Zapsat_Text("S", "K", "3"));
  EXPECT_TRUE(fs::is_symlink(Soubor()));
  EXPECT_EQ(test::Precist(adr_ / "cil" / "skutecny.ini"), "[S]\r\nK=3\r\n");
  fs::remove(Soubor());
  fs::create_symlink("chybi/x.ini", Soubor());
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", "4"));
  EXPECT_TRUE(fs::is_symlink(Soubor()));
  EXPECT_FALSE(fs::exists(adr_ / "chybi"));
  fs::remove(Soubor());
  fs::create_symlink("smycka.ini", Soubor());
  fs::create_symlink("Trivasto.ini", adr_ / "smycka.ini");
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", "5"));
  EXPECT_EQ(ini.Cist_Text("S", "K", "d"), "d");
  EXPECT_TRUE(fs::is_symlink(Soubor()));
}

// A process that holds the file's lock and never lets go makes a write fail after a
// few seconds instead of hanging the program; reading still gives the values.
TEST_F(IniTest, LockHeldForEverFailsTheWriteButNotTheRead) {
  Zapsat("[S]\r\nK=1\r\n");
  const int fd = open(Soubor().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  TIniSoubor ini = Ini();
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", "2"));
  EXPECT_EQ(ini.Cist_Text("S", "K", ""), "1");
  close(fd);
  EXPECT_TRUE(ini.Zapsat_Text("S", "K", "2"));
  EXPECT_EQ(Obsah(), "[S]\r\nK=2\r\n");
}

}  // namespace

// Trivasto.dat made by the password command is its owner's alone; one that was there
// keeps the bits the administrator gave it.
TEST(SouborHeslaLinux, NewFileIsOwnersAloneAndAnOldOneKeepsItsMode) {
  test::Docasny_Adresar adr;
  Nastavit_Cestu_Programu(adr.Text() + "/Trivasto_aktualizace.exe");
  const auto rezim = [&adr] {
    struct stat st {};
    return ::stat((adr / "Trivasto.dat").c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
  };
  std::string duvod;
  ASSERT_TRUE(Zapsat_Soubor_Hesla("heslo", duvod)) << duvod;
  EXPECT_EQ(rezim(), 0600u);
  ASSERT_EQ(::chmod((adr / "Trivasto.dat").c_str(), 0640), 0);
  ASSERT_TRUE(Zapsat_Soubor_Hesla("jine", duvod)) << duvod;
  EXPECT_EQ(rezim(), 0640u);
  EXPECT_EQ(Nacti_Heslo(), "jine");
  Nastavit_Cestu_Programu("");
}
