// The FTP client's progress window on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "Servery.h"
#include "common/Qt_Aplikace.h"
#include "update/FTP_Class.h"
#include "update/FTP_Okno_Qt.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

// Checks an FTP client's progress window: its place, its text and its gauge. S_Oknem reaches
// through the client to the Qt form, so the tests can read the widgets directly. The first test
// calls the display methods itself, without connecting; the second lets real downloads drive them.
class S_Oknem : public T_FTP {
 public:
  S_Oknem() : T_FTP(true) {}
  // The window as Qt draws it.
  T_FTP_Form_Qt* Formular() const { 
    return Okno ? static_cast<T_FTP_Form_Qt*>(Okno->Kresba.get()) : nullptr;
  }
};

class OknoTest : public Sdileny_FTP_Test<OknoTest> {
 protected:
  static void SetUpTestSuite() {
    // Qt needs its application object before any widget is made, so this comes ahead of the tests'
    // clients.
    Qt_Aplikace();
    Spustit({}, [](const fs::path& Koren) { Zapsat(Koren / "velky.bin", std::string(300000, 'v')); });
  }
};

TEST_F(OknoTest, WindowLayoutAndCaption) {
  S_Oknem ftp;
  T_FTP_Form_Qt* o = ftp.Formular();
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->isVisible());
  const QRect obrazovka = QGuiApplication::primaryScreen()->geometry();
  // Centred across only: the top edge lies on the screen's middle line, so 800 by 600 gives x 280,
  // y 300.
  EXPECT_EQ(o->geometry(), QRect((obrazovka.width() - 240) / 2, obrazovka.height() / 2, 240, 60));
  // 240 less a margin of 12 on either side.
  EXPECT_EQ(o->Gauge->geometry().width(), 216);
  EXPECT_EQ(o->Gauge->x(), 12);
  EXPECT_EQ(o->Lbl->x(), o->Gauge->x());
  EXPECT_EQ(o->Gauge->y(), 16 + o->Lbl->height());

  ftp.Zobrazit_Prubeh("Stahuji soubor a.txt...", 100);
  EXPECT_TRUE(o->isVisible());
  EXPECT_TRUE(o->Gauge->isVisible());
  EXPECT_EQ(o->Gauge->maximum(), 100);
  EXPECT_EQ(o->Lbl->text(), "Stahuji soubor a.txt...");
  // Too wide: shortened between the first and the last separator.
  const std::string dlouhy = Utf8_Na_Cp1250("Odesílám soubor /velmi/dlouha/cesta/k/souboru/ktery/se/nevejde/log.txt...");
  // A maximum of 0 shows the text without the gauge.
  ftp.Zobrazit_Prubeh(dlouhy, 0);
  EXPECT_EQ(o->Lbl->text(), QString::fromUtf8("Odesílám soubor /.../log.txt..."));
  EXPECT_FALSE(o->Gauge->isVisible());
  ftp.Skryt_Prubeh();
  EXPECT_FALSE(o->isVisible());
}

TEST_F(OknoTest, TransferMovesTheGaugeAndHidesTheWindow) {
  S_Oknem ftp;
  ASSERT_EQ(ftp.Connect({server_->Host(), kUzivatel, kHeslo, ""}), 0);
  EXPECT_EQ(ftp.Download("velky.bin", (A() / "velky.bin").string(), 300000), 0);
  // The gauge keeps its final value after the window is hidden.
  EXPECT_EQ(ftp.Formular()->Gauge->value(), 300000);
  EXPECT_FALSE(ftp.Formular()->isVisible());
  // A failed download must leave the window hidden too.
  EXPECT_EQ(ftp.Download("neni.bin", (A() / "neni.bin").string(), 10), 1);
  EXPECT_FALSE(ftp.Formular()->isVisible());
}

}  // namespace
