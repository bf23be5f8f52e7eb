// The installer entry: returns at once unless a required file is missing, then checks
// and installs; the built-in sources come from the settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "Servery.h"
#include "ui/Aplikace.h"
#include "update/Instalace_Software_Class.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

class InstalatorTest : public Sdileny_FTP_Test<InstalatorTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit();
    // Update directories: "bez" lacks the finishing program (the check fails), "nova"
    // offers a newer file whose signature is missing (the installation fails).
    fs::create_directories(koren_->Cesta() / "bez");
    Zapsat(koren_->Cesta() / "bez" / "aktualizace.ini", "data.ini=2099-01-01\r\n");
    fs::create_directories(koren_->Cesta() / "nova");
    Zapsat(koren_->Cesta() / "nova" / "aktualizace.ini", "data.ini=2099-01-01\r\n");
    Zapsat(koren_->Cesta() / "nova" / "data.ini", "nova");
    Zapsat(koren_->Cesta() / "nova" / "aktualizace.dat", "#!/bin/sh\n");
    for (const char* d : {"bez", "nova"}) klic_->Podepsat(koren_->Cesta() / d / "aktualizace.ini");
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    Nastaveni("Veřejný klíč", klic_->Verejny());
  }
  static T_FTP_Login Zdroj(const std::string& Adresar) {
    return {server_->Host(), kUzivatel, kHeslo, "/" + Adresar + "/"};
  }
  std::string Log() const {
    const fs::path f = A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log");
    return fs::exists(f) ? Precist(f) : std::string();
  }
};

TEST_F(InstalatorTest, ReturnsAtOnceWhenNothingIsMissing) {
  bool zavolano = false;
  auto oznameni = [&] { zavolano = true; };
  Zapsat(A() / "ma.txt", "");
  fs::create_directory(tmp_ / "jinde");
  Zapsat(tmp_ / "jinde" / "x.txt", "");
  for (const std::vector<std::string>& soubory :
       {std::vector<std::string>{}, {"ma.txt", (tmp_ / "jinde" / "x.txt").string()}}) {
    T_Instalator::Instalovat(soubory, {Zdroj("nova")}, nullptr, oznameni, oznameni);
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
  T_Instalator::Instalovat({"ma.txt", "chybi.txt", "ma.txt"}, {Zdroj("bez")}, nullptr,
                           [&] { zavolano = true; }, {});
  const std::string log = Log();
  EXPECT_NE(log.find(Utf8_Na_Cp1250("na serveru chybí aktualizace.dat")), std::string::npos);
  EXPECT_EQ(log.find(Utf8_Na_Cp1250("Spuštěna aktualizace")), std::string::npos);
  EXPECT_FALSE(zavolano);
  // A path with a directory is looked for where it says.
  fs::remove_all(A() / "log");
  T_Instalator::Instalovat({(tmp_ / "neni" / "ma.txt").string()}, {Zdroj("bez")}, nullptr, {}, {});
  EXPECT_FALSE(Log().empty());
}

TEST_F(InstalatorTest, PictureWindowSitsAboveTheMiddleWhileInstalling) {
  Zajistit_Aplikaci();
  Nastavit_Nazev_Aplikace("Trivasto");
  const TObrazek obrazek{400, 100, std::vector<uint32_t>(400 * 100, 0xff0000ffu)};
  QRect okno;
  bool viditelne = false;
  auto najit = [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "Trivasto: instalace") {
        okno = w->geometry();
        viditelne = w->isVisible();
      }
  };
  T_Instalator::Instalovat({"chybi.txt"}, {Zdroj("nova")}, &obrazek, najit, {});
  const QRect obrazovka = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(viditelne);
  EXPECT_EQ(okno.size(), QSize(400, 100));
  EXPECT_EQ(okno.left(), (obrazovka.width() - 400) / 2);
  EXPECT_EQ(okno.top(), obrazovka.height() / 2 - 100);
  // The installation failed (no signature): the call returned and the window is gone.
  EXPECT_NE(Log().find(Utf8_Na_Cp1250("Aktualizace: chyba: FTP.Download(data.ini.minisig")), std::string::npos);
  viditelne = false;
  najit();
  EXPECT_FALSE(viditelne);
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
