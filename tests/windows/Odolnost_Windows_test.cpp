// The watchdog's robustness on Windows itself: why a start failed, commands waited for
// with a time limit, whole INI changes, whole log lines and the update's files.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/Pomocnik.h"
#include "config/Ini_Soubor.h"
#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Prikaz.h"
#include "platform/Soubor_Obsah.h"
#include "platform/Soubory_Aktualizace.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;
using namespace platforma;

namespace {

fs::path Pomocnik() {
  return fs::path(Cp1250_Na_Utf8(Adresar_Programu())) / "trivasto_windows_pomocnik.exe";
}
std::string Cp(const fs::path& p) {
  const std::u8string s = p.u8string();
  return Utf8_Na_Cp1250(std::string(s.begin(), s.end()));
}
bool Jen_Ke_Cteni(const fs::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

TEST(Odolnost_Windows, FailedStartGivesTheSystemsReason) {
  test::Docasny_Adresar d;
  test::Zapsat(d / "text.exe", "no program at all");
  std::string chybi, neni_program;
  int64_t pid = 7;
  EXPECT_FALSE(Spustit_Program(Cp(d / "chybi.exe"), "", true, pid, &chybi));
  EXPECT_EQ(pid, 0);
  EXPECT_EQ(Spustit_Proces(Cp(d / "text.exe"), {}, true, &neni_program), 0);
  // Two reasons, each the system's own one-line text.
  for (const std::string& duvod : {chybi, neni_program}) {
    EXPECT_FALSE(duvod.empty());
    EXPECT_EQ(duvod.find_first_of("\r\n"), std::string::npos) << duvod;
  }
  EXPECT_NE(chybi, neni_program);
  std::string duvod = "nezmeneno";
  EXPECT_GT(Spustit_Prikazovy_Radek(Cp(Pomocnik()), "radek \"" + Cp(d / "r.txt") + "\"", false,
                                    &duvod),
            0);
  EXPECT_EQ(duvod, "nezmeneno");  // a start that worked leaves the reason alone
}

TEST(Odolnost_Windows, CommandIsWaitedForWithinItsLimit) {
  const std::string p = Cp(Pomocnik());
  // The helper ends with 2 for a command it does not know.
  EXPECT_EQ(Spustit_A_Pockat(p, {p, "neznamy"}, 60000), 2);
  EXPECT_EQ(Spustit_A_Pockat(Cp(Pomocnik().parent_path() / "chybi.exe"), {}, 60000), -1);
  // "spat" sleeps two minutes: it is ended at the limit, not waited for.
  EXPECT_EQ(Spustit_A_Pockat(p, {p, "spat"}, 1000), -1);
}

TEST(Odolnost_Windows, IniWriteToReadOnlyFileFailsAndLeavesItUnchanged) {
  test::Docasny_Adresar d;
  const fs::path ini = d / "Trivasto.ini";
  const std::string puvodni = "[Sekce]\r\nKlic=1\r\n";
  test::Zapsat(ini, puvodni);
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
  TIniSoubor soubor(Cp(ini));
  EXPECT_FALSE(soubor.Zapsat_Text("Sekce", "Klic", "2"));
  EXPECT_TRUE(soubor.Zapsat_Text("Sekce", "Klic", "1"));  // nothing to change
  EXPECT_EQ(test::Precist(ini), puvodni);
  EXPECT_TRUE(Jen_Ke_Cteni(ini));
  EXPECT_EQ(std::distance(fs::directory_iterator(d.Cesta()), fs::directory_iterator()), 1);

  // Writable again: the change is made and no temporary file stays beside it.
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(soubor.Zapsat_Text("Sekce", "Klic", "2"));
  EXPECT_EQ(test::Precist(ini), "[Sekce]\r\nKlic=2\r\n");
  EXPECT_FALSE(Jen_Ke_Cteni(ini));
  EXPECT_EQ(std::distance(fs::directory_iterator(d.Cesta()), fs::directory_iterator()), 1);
}

TEST(Odolnost_Windows, IniWritesFromSeveralThreadsAreAllKept) {
  test::Docasny_Adresar d;
  const std::string ini = Cp(d / "Trivasto.ini");
  constexpr int kVlaken = 4, kZapisu = 15;
  std::vector<std::thread> vlakna;
  for (int v = 0; v < kVlaken; ++v)
    vlakna.emplace_back([&ini, v] {
      TIniSoubor soubor(ini);
      for (int i = 0; i < kZapisu; ++i)
        EXPECT_TRUE(soubor.Zapsat_Cislo("V" + std::to_string(v), "K" + std::to_string(i), i));
    });
  for (std::thread& t : vlakna) t.join();
  TIniSoubor soubor(ini);
  for (int v = 0; v < kVlaken; ++v)
    EXPECT_EQ(soubor.Klice("V" + std::to_string(v)).size(), static_cast<size_t>(kZapisu));
  std::string obsah;
  int64_t velikost = 0;
  EXPECT_EQ(Precist_Upravovany_Soubor(ini, 1 << 20, obsah, velikost), 0);
  EXPECT_EQ(static_cast<int64_t>(obsah.size()), velikost);
}

TEST(Odolnost_Windows, LogLinesAreAppendedWhole) {
  test::Docasny_Adresar d;
  const std::string log = Cp(d / "X_OK.log");
  test::Zapsat(d / "X_OK.log", "predtim\r\n");
  const int fd = Log_Otevrit_Pro_Zapis(log);
  ASSERT_GE(fd, 0);
  const std::string dlouhy(100000, 'x');
  EXPECT_TRUE(Log_Pripojit_Radek(fd, "prvni\r\n"));
  EXPECT_TRUE(Log_Pripojit_Radek(fd, dlouhy + "\r\n"));
  Log_Zavrit_Soubor(fd);
  EXPECT_EQ(test::Precist(d / "X_OK.log"), "predtim\r\nprvni\r\n" + dlouhy + "\r\n");
}

TEST(Odolnost_Windows, UpdateFilesAreReplacedWholeWithTheirReadOnlyMark) {
  test::Docasny_Adresar d;
  const std::string cil = Cp(d / "cil.exe");
  // Written read-only, then replaced over the read-only file, then writable again.
  ASSERT_TRUE(Zapsat_Soubor_Nahradou(cil, "prvni", 0444));
  EXPECT_TRUE(Jen_Ke_Cteni(d / "cil.exe"));
  EXPECT_EQ(Prava_Souboru(cil), 0444);
  ASSERT_TRUE(Zapsat_Soubor_Nahradou(cil, "druhy", Prava_Noveho_Souboru()));
  EXPECT_EQ(test::Precist(d / "cil.exe"), "druhy");
  EXPECT_EQ(Prava_Souboru(cil), Prava_Noveho_Souboru());
  // A copy takes the original's mark.
  ASSERT_TRUE(SetFileAttributesW((d / "cil.exe").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(Kopirovat_Soubor(cil, Cp(d / "kopie.exe")));
  EXPECT_EQ(test::Precist(d / "kopie.exe"), "druhy");
  EXPECT_TRUE(Jen_Ke_Cteni(d / "kopie.exe"));
  EXPECT_FALSE(Kopirovat_Soubor(Cp(d / "chybi.exe"), Cp(d / "kopie.exe")));
  EXPECT_EQ(test::Precist(d / "kopie.exe"), "druhy");
  // Only the two files stand in the folder: no temporary one is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(d.Cesta()), fs::directory_iterator()), 2);

  std::string obsah;
  EXPECT_EQ(Precist_Soubor_Bez_Odkazu(cil, obsah, 100), 0);
  EXPECT_EQ(obsah, "druhy");
  EXPECT_EQ(Precist_Soubor_Bez_Odkazu(cil, obsah, 3), 2);
  EXPECT_EQ(Precist_Soubor_Bez_Odkazu(Cp(d.Cesta()), obsah, 100), 1);

  // A new file is never made over an existing one; private folders are new each time.
  EXPECT_EQ(Vytvorit_Novy_Soubor(cil), -1);
  const int fd = Vytvorit_Novy_Soubor(Cp(d / "novy.bin"));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(Zavrit_Soubor(fd));
  std::set<std::string> slozky;
  for (int i = 0; i < 3; ++i) {
    const std::string s = Vytvorit_Soukromy_Adresar(Cp(d.Cesta()));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(Zjistit_Polozku(s).Druh, Druh_Polozky::Adresar);
    slozky.insert(s);
  }
  EXPECT_EQ(slozky.size(), 3u);
  EXPECT_EQ(Vytvorit_Soukromy_Adresar(Cp(d / "chybi")), "");
  for (const fs::path p : {d / "cil.exe", d / "kopie.exe"})
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);  // so the folder can go
}
