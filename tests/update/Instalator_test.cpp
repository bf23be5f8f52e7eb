// The installer entry: returns at once unless a required file is missing, then checks
// and installs; the built-in sources come from the settings.

#include <gtest/gtest.h>

#include "Instalator_Test.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(InstalatorTest, ReturnsAtOnceWhenNothingIsMissing) {
  bool zavolano = false;
  auto oznameni = [&] { zavolano = true; };
  Zapsat(A() / "ma.txt", "");
  fs::create_directory(tmp_ / "jinde");
  Zapsat(tmp_ / "jinde" / "x.txt", "");
  for (const std::vector<std::string>& soubory :
       {std::vector<std::string>{}, {"ma.txt", (tmp_ / "jinde" / "x.txt").string()}}) {
    T_Instalator::Instalovat(soubory, {Zdroj("nova")}, kAplikace, nullptr, oznameni, oznameni);
    EXPECT_FALSE(fs::exists(A() / "log"));  // no check, not even a log
  }
  // The start-up sequence's call reads no source at all.
  T_Instalace_Software_Tesk_Ombrel::Instalovat({}, "trivasto");
  EXPECT_FALSE(fs::exists(A() / "log"));
  EXPECT_FALSE(zavolano);
}

TEST_F(InstalatorTest, MissingFileRunsCheckAndFailedCheckInstallsNothing) {
  Zapsat(A() / "ma.txt", "");
  Zapsat(tmp_ / "chybi.txt", "");  // elsewhere: a bare name means the application directory
  bool zavolano = false;
  const TVysledek_Instalace v = T_Instalator::Instalovat({"ma.txt", "chybi.txt", "ma.txt"}, {Zdroj("bez")},
                                                         kAplikace, nullptr, [&] { zavolano = true; }, {});
  EXPECT_EQ(v.Test, -2);
  EXPECT_EQ(v.Aktualizace, 0);
  const std::string log = Log();
  EXPECT_NE(log.find(Utf8_Na_Cp1250("na serveru chybí aktualizace.dat")), std::string::npos);
  EXPECT_EQ(log.find(Utf8_Na_Cp1250("Spuštěna aktualizace")), std::string::npos);
  EXPECT_FALSE(zavolano);
  // A path with a directory is looked for where it says.
  fs::remove_all(A() / "log");
  T_Instalator::Instalovat({(tmp_ / "neni" / "ma.txt").string()}, {Zdroj("bez")}, kAplikace, nullptr, {}, {});
  EXPECT_FALSE(Log().empty());
}

TEST_F(InstalatorTest, BuiltInSourcesComeFromSettings) {
  Nastaveni("Heslo posun", "11");
  Nastaveni("Heslo dělitel", "3");
  Nastaveni("Zdroj 1 host", "ftp.prvni.example");
  Nastaveni("Zdroj 1 IPv4", "192.0.2.10");
  Nastaveni("Zdroj 1 uživatel", "prvni");
  Nastaveni("Zdroj 1 heslo", Zakodovat("Heslo-1", 11, 3));
  Nastaveni("Zdroj 2 host", "ftp.druhy.example");
  Nastaveni("Zdroj 2 uživatel", "druhy");
  Nastaveni("Zdroj 2 heslo", Zakodovat("Heslo-2", 11, 3));
  const T_FTP_Loginy l = T_Aktualizace_Software_Tesk_Ombrel::Loginy("trivasto");
  ASSERT_EQ(l.size(), 3u);
  const std::string a1 = "/www/soft_update/trivasto/";
  EXPECT_EQ(l[0].host, "ftp.prvni.example");
  EXPECT_EQ(l[1].host, "192.0.2.10");
  EXPECT_EQ(l[2].host, "ftp.druhy.example");
  for (int i : {0, 1}) {
    EXPECT_EQ(l[i].user, "prvni");
    EXPECT_EQ(l[i].password, "Heslo-1");
    EXPECT_EQ(l[i].address, a1);
  }
  EXPECT_EQ(l[2].user, "druhy");
  EXPECT_EQ(l[2].password, "Heslo-2");
  EXPECT_EQ(l[2].address, "/trivasto/");
  // Nothing of it is written back.
  const std::string ini = Precist(A() / "Trivasto.ini");
  T_Aktualizace_Software_Tesk_Ombrel::Loginy("trivasto");
  EXPECT_EQ(Precist(A() / "Trivasto.ini"), ini);

  fs::remove(A() / "Trivasto.ini");
  for (const T_FTP_Login& x : T_Aktualizace_Software_Tesk_Ombrel::Loginy("x")) EXPECT_EQ(x.host, "");
}

}  // namespace
