// The installer's picture window, drawn by Qt (the Win32 one has its own test among the
// Win32 windows').

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "Instalator_Test.h"
#include "common/Qt_Aplikace.h"
#include "ui/Aplikace.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(InstalatorTest, PictureWindowSitsAboveTheMiddleWhileInstalling) {
  Qt_Aplikace();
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
  T_Instalator::Instalovat({"chybi.txt"}, {Zdroj("nova")}, kAplikace, &obrazek, najit, {});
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

}  // namespace
