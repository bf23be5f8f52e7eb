// The main window in this process, under the offscreen platform, with the program's
// directory moved into a temporary folder.

#include "app/Trivasto_hlidac_f_Qt.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <chrono>
#include <cstdlib>

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "common/Druhy_Server.h"
#include "common/Pomocnik.h"
#include "common/Qt_Aplikace.h"
#include "sql/SQL_Pomocnik.h"
#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "config/Start_Aplikace.h"
#include "log/Logovani.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// The program's folder holds a Trivasto.ini and Trivasto.dat that open a control database
// of the test's own; the jobs AKTIVACE and KONEC back up a share of this computer from
// another one (so their window stays visible) and are active. Pauses are taken out.
class Okno : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Qt_Aplikace();
    ASSERT_NO_FATAL_FAILURE(Databazovy_Test::SetUp());
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
    const std::string pc = Velka_Pismena(Jmeno_Pocitace());
    for (const char* job : {"aktivace", "konec"}) {
      test::Provest(Relace, std::string("insert into trivasto (pc, data_name, data_host, zdroj) "
                                        "values ('JINY', '") + job + "', 'JINY', " +
                                SQL_Retezec("\\\\" + pc + "\\data") + ")");
      test::Provest(Relace, std::string("insert into trivasto_log (pc, data_name, posledni_aktivita)"
                                        " values ('JINY', '") + job + "', now())");
    }
    test::Zapsat(adresar_ / "Trivasto.ini",
                 "[" + pc + CZ(" - Databáze") + "]\r\nHost=" + test::kHost + "\r\nUser=trivasto\r\nDatabase=" +
                     Databaze + "\r\n");
    test::Zapsat_Heslo(adresar_ / "Trivasto.dat", "trivasto");
    Nastavit_Cestu_Programu(adresar_.Text() + "/Trivasto_hlidac.exe");
    Vzdalena_Zaloha = false;
    Pauza = [](int) {};
  }
  void TearDown() override {
    SQL_Zavrit(SQL);
    Pauza = [](int Sekundy) { std::this_thread::sleep_for(std::chrono::seconds(Sekundy)); };
    Nastavit_Cestu_Programu("");
    Log_Nastavit(Log_OK, "", 0);
    Log_Nastavit(Log_Chyby, "", 0);
    Databazovy_Test::TearDown();
  }
  // The OK log of job Nazev after Start_Aplikace, as the lines of its file.
  std::vector<std::string> Radky_OK() const {
    std::vector<std::string> radky;
    const std::string obsah = test::Precist(Cp1250_Na_Utf8(Log_OK.Soubor));
    size_t zacatek = 0;
    for (size_t p = obsah.find("\r\n"); p != std::string::npos; p = obsah.find("\r\n", zacatek)) {
      radky.push_back(obsah.substr(zacatek, p - zacatek));
      zacatek = p + 2;
    }
    return radky;
  }
  test::Docasny_Adresar adresar_;
};

// The main window as Qt draws it.
TForm1_Qt& Q(TForm1& f) { return static_cast<TForm1_Qt&>(*f.Okno); }

// Runs the loop until Podminka holds or the time is up.
bool Dockat(const std::function<bool()>& Podminka, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!Podminka()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

// The message part of a log line ("yyyy-mm-dd hh:mm:ss.zzz: message").
std::string Zprava(const std::string& Radek) { return Radek.size() > 25 ? Radek.substr(25) : ""; }

TEST(Nazev_Z_Parametru, AcceptsOneUsableParameterUpperCased) {
  struct Pripad {
    std::vector<std::string> parametry;
    int vysledek;
    std::string nazev;  // cp1250
  };
  const Pripad pripady[] = {
      {{}, 1, ""},
      {{"data1", "data2"}, 2, ""},
      {{"a/b", "c"}, 2, ""},
      {{"a/b"}, 1, ""},
      {{"a\\b"}, 1, ""},
      {{"c:x"}, 1, ""},
      {{""}, 1, ""},
      {{"..\xC0\xAF..\xC0\xAF..\xC0\xAFX"}, 1, ""},  // overlong '/': ../../../X
      {{"a\xC0\x80" "b"}, 1, ""},                         // overlong NUL
      {{"a\xEF\xBC\x8F" "b"}, 1, ""},  // a fullwidth solidus has no cp1250 form
      {{"\xFF"}, 1, ""},
      {{"a\r\n2024-01-01"}, 1, ""},
      {{"a\tb"}, 1, ""},
      {{"a\x7F"}, 1, ""},
      {{"a\xC2\x81"}, 1, ""},  // U+0081, a C1 control
      {{"data1"}, 0, "DATA1"},
      {{"a b?*\"'.."}, 0, "A B?*\"'.."},
      {{"záloha žluťoučká"}, 0, CZ("ZÁLOHA ŽLUŤOUČKÁ")},
  };
  for (const Pripad& p : pripady) {
    std::string nazev;
    EXPECT_EQ(Nazev_Z_Parametru(p.parametry, nazev), p.vysledek)
        << (p.parametry.empty() ? "" : p.parametry[0]);
    EXPECT_EQ(nazev, p.nazev);
  }
}

TEST_F(Okno, StatusColoursArePaintedAtOnce) {
  TForm1 f({});
  Q(f).show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Q(f)));
  struct Pripad {
    bool cervena, vzdalena;
    QColor barva;
  };
  const Pripad pripady[] = {{false, false, QColor(128, 128, 128)},
                            {false, true, QColor(0, 128, 0)},
                            {true, false, QColor(255, 0, 0)},
                            {true, true, QColor(255, 0, 0)},
                            {false, false, QColor(128, 128, 128)}};
  for (const Pripad& p : pripady) {
    Vzdalena_Zaloha = p.vzdalena;
    f.Zobraz_Stav(p.cervena, CZ("Kontroluji aktivitu zálohy..."));
    // What the screen holds now, before the loop gets a chance to paint.
    const QImage obraz = Q(f).screen()->grabWindow(Q(f).winId()).toImage();
    ASSERT_EQ(obraz.size(), QSize(500, 40));
    EXPECT_EQ(obraz.pixelColor(2, 2), p.barva) << p.cervena << p.vzdalena;
    EXPECT_EQ(obraz.pixelColor(497, 37), p.barva);
  }
}

TEST_F(Okno, StatusLineStaysCentredForShortAndLongTexts) {
  TForm1 f({});
  Q(f).show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Q(f)));
  std::string dlouhy;
  for (int i = 0; i < 12; ++i) dlouhy += CZ("Čtu informace ");
  for (const std::string& text : {std::string("OK"), CZ("Spouštím časovač... OK..."), dlouhy}) {
    f.Zobraz_Stav(false, text);
    const QLabel* l = Q(f).Label_Status;
    EXPECT_EQ(l->text().toStdString(), Cp1250_Na_Utf8(text));
    EXPECT_EQ(l->size(), l->sizeHint());
    EXPECT_EQ(l->y(), 13);
    EXPECT_EQ(l->x(), (500 - l->width()) / 2);

    // The white text as drawn: its ink stands in the middle of the strip, or, when it
    // is wider than the strip, runs over both edges.
    const QImage obraz = Q(f).screen()->grabWindow(Q(f).winId()).toImage();
    int levo = 500, pravo = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 500; ++x) {
        const QColor c = obraz.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
          levo = std::min(levo, x);
          pravo = std::max(pravo, x);
        }
      }
    ASSERT_GE(pravo, 0) << "no text drawn";
    if (l->width() < 490) {
      EXPECT_NEAR((levo + pravo) / 2.0, 250.0, 3.0);
    } else {
      EXPECT_LT(l->x(), 0);
      EXPECT_LE(levo, 12);  // at most a blank between two words at the edge
      EXPECT_GE(pravo, 487);
    }
  }
}

TEST_F(Okno, StartSetsCaptionLogsAndKeepsTheWindowOnScreen) {
  const QSize plocha = QGuiApplication::primaryScreen()->geometry().size();
  struct Pripad {
    const char* zaloha;  // a job of its own each: one process holds one mark per job
    int x, y;
    QPoint ocekavana;
  };
  // The work area of the window's monitor; the offscreen screen has no task bar.
  const Pripad pripady[] = {{"ZÁLOHA", -50, -50, {0, 0}},
                            {"ZÁLOHA4", -32000, -32000, {0, 0}},  // saved by a minimised window
                            {"ZÁLOHA2", 5000, 5000, {plocha.width() - 500, plocha.height() - 40}},
                            {"ZÁLOHA3", 100, 120, {100, 120}}};
  for (const Pripad& p : pripady) {
    const std::string zaloha = Utf8_Na_Cp1250(p.zaloha);
    Nacti_Ini(zaloha);
    Ini.X = p.x;
    Ini.Y = p.y;
    Uloz_Okno(zaloha);
    TForm1 f({});
    Start_Aplikace(f.Okno.get(), zaloha);
    EXPECT_EQ(Q(f).pos(), p.ocekavana);
    EXPECT_EQ(QPoint(Ini.X, Ini.Y), p.ocekavana);
    EXPECT_EQ(Q(f).windowTitle(), QString::fromUtf8("Trivasto: hlídač [") + QString::fromUtf8(p.zaloha) + "]");
    const std::string slozka = Adresar_Programu() + "/Log/" + Pocitac + "/TRIVASTO_HLIDAC.EXE/";
    EXPECT_TRUE(std::filesystem::is_directory(Cp1250_Na_Utf8(slozka)));
    EXPECT_EQ(Log_OK.Soubor, slozka + zaloha + "_OK.log");
    EXPECT_EQ(Log_Chyby.Soubor, slozka + zaloha + "_ERRORS.log");
  }
  EXPECT_EQ(Aplikace, "TRIVASTO_HLIDAC.EXE");
  EXPECT_EQ(Log_OK.Max_Velikost, 1000000);
  EXPECT_EQ(Log_Chyby.Max_Velikost, 1000000);
}

TEST_F(Okno, DatabaseAwayAtTheStartIsWaitedForAndTheWatchStartsWhenItAnswers) {
  // A control database on this computer that is down when the watchdog starts (restarting
  // for maintenance) and answers twelve seconds later: the start waits for it.
  test::Druhy_Server Server(3306);
  ASSERT_TRUE(Server.Start()) << Server.Vystup();
  const std::string Adresa = Server.Adresa();
  ASSERT_FALSE(Adresa.empty()) << Server.Vystup();
  ASSERT_TRUE(Server.Stop());
  // No server of this machine's is ever started from here.
  const std::string Znacka = Lokalni_Server_Znacka_Systemd;
  const TPoleString Jednotky = Lokalni_Server_Adresare_Jednotek;
  Lokalni_Server_Znacka_Systemd.clear();
  Lokalni_Server_Adresare_Jednotek.clear();
  const std::string pc = Velka_Pismena(Jmeno_Pocitace());
  test::Zapsat(adresar_ / "Trivasto.ini", "[" + pc + CZ(" - Databáze") + "]\r\nHost=" + Adresa +
                                              "\r\nUser=trivasto\r\nDatabase=trivasto\r\n");
  std::thread Navrat([&] {
    std::this_thread::sleep_for(std::chrono::seconds(12));
    Server.Start();
  });
  QElapsedTimer t;
  t.start();
  {
    TForm1 f({});
    Start_Aplikace(f.Okno.get(), "CEKANI");
    EXPECT_TRUE(SQL_Je_Otevreno(SQL));
  }
  Navrat.join();
  Lokalni_Server_Znacka_Systemd = Znacka;
  Lokalni_Server_Adresare_Jednotek = Jednotky;
  EXPECT_GE(t.elapsed(), 11000);
  std::vector<std::string> Chyby;
  TPoleString Pole;
  Seznam_To_Pole(test::Precist(Cp1250_Na_Utf8(Log_Chyby.Soubor)), "\r\n", Pole, false);
  for (const auto& R : Pole)
    if (Zprava(R) != "MySQLd.exe =  - not exist...") Chyby.push_back(Cp1250_Na_Utf8(Zprava(R)));
  ASSERT_EQ(Chyby.size(), 1u);
  EXPECT_EQ(Chyby[0].rfind("Řídící databázi \"trivasto\" se nepodařilo otevřít... (", 0), 0u) << Chyby[0];
  EXPECT_NE(Chyby[0].find("); zkouším to znovu do 60 s..."), std::string::npos) << Chyby[0];
  const auto OK = Radky_OK();
  ASSERT_EQ(OK.size(), 1u);
  EXPECT_EQ(Cp1250_Na_Utf8(Zprava(OK[0])).rfind("Řídící databáze \"trivasto\" otevřena po ", 0), 0u) << OK[0];
}

// The login settings of the database section: read at start, never written back.
TEST_F(Okno, LoginSettingsAreReadAndNeverWrittenBack) {
  Pocitac = Velka_Pismena(Jmeno_Pocitace());
  const std::string sekce = "[" + Pocitac + CZ(" - Databáze") + "]\r\nHost=127.0.0.1\r\n";
  struct Pripad {
    std::string klice;  // cp1250
    bool tls;
    std::string ca, klic;
  };
  const Pripad pripady[] = {
      {"", false, "", ""},
      {"TLS=0\r\n", false, "", ""},
      {"TLS=1\r\nTLS CA soubor=/etc/ca s mezerou.pem\r\n", true, "/etc/ca s mezerou.pem", ""},
      {"TLS=ano\r\n" + CZ("Veřejný klíč serveru=klíč.pem\r\n"), true, "", CZ("klíč.pem")},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(Cp1250_Na_Utf8(p.klice));
    SQL_TLS = !p.tls;
    SQL_TLS_CA = SQL_Verejny_Klic = "x";
    test::Zapsat(adresar_ / "Trivasto.ini", sekce + p.klice);
    Nacti_Nastaveni_SQL();
    EXPECT_EQ(SQL_TLS, p.tls);
    EXPECT_EQ(SQL_TLS_CA, p.ca);
    EXPECT_EQ(SQL_Verejny_Klic, p.klic);
    EXPECT_EQ(test::Precist(adresar_ / "Trivasto.ini"), sekce + p.klice);
  }
  SQL_TLS = false;
  SQL_TLS_CA.clear();
  SQL_Verejny_Klic.clear();
}

TEST_F(Okno, FirstActivationOnlyRunsTheJobLookup) {
  TForm1 f({"aktivace"});
  f.FormCreate();
  EXPECT_EQ(f.Nazev_Zalohy, "AKTIVACE");
  EXPECT_TRUE(f.Prvni_Aktivace);
  Q(f).show();
  ASSERT_TRUE(Dockat([&] { return !Radky_OK().empty(); }));
  EXPECT_FALSE(f.Prvni_Aktivace);
  // The lookup found the job and its first check ran.
  EXPECT_TRUE(Q(f).Label_Status->text().startsWith(QString::fromUtf8("Poslední aktivita: ")))
      << Q(f).Label_Status->text().toStdString();

  // Activated again and again, by hand or by another window going away.
  QWidget jine;
  for (int i = 0; i < 3; ++i) {
    jine.show();
    jine.activateWindow();
    ASSERT_TRUE(Dockat([&] { return QApplication::activeWindow() == &jine; }));
    Q(f).activateWindow();
    ASSERT_TRUE(Dockat([&] { return QApplication::activeWindow() == &Q(f); }));
  }
  QTest::qWait(50);
  const std::vector<std::string> radky = Radky_OK();
  ASSERT_EQ(radky.size(), 1u);
  EXPECT_EQ(Zprava(radky[0]), CZ("Aplikace TRIVASTO_HLIDAC.EXE / AKTIVACE spuštěna..."));
}

TEST_F(Okno, EndTimerWritesTheTwoEndLinesAndClosesTheWindow) {
  TForm1 f({"konec"});
  f.FormCreate();
  Q(f).show();
  ASSERT_TRUE(Dockat([&] { return Radky_OK().size() == 1; }));
  Q(f).move(33, 44);
  f.Timer_Konec->Spustit();
  EXPECT_EQ(f.Timer_Konec->Interval(), 2000);
  ASSERT_TRUE(Dockat([&] { return !Q(f).isVisible(); }));
  EXPECT_FALSE(f.Timer_Konec->Bezi());

  const std::vector<std::string> radky = Radky_OK();
  ASSERT_EQ(radky.size(), 3u);
  EXPECT_EQ(Zprava(radky[1]), CZ("Aplikace TRIVASTO_HLIDAC.EXE / KONEC ukončena..."));
  EXPECT_EQ(Zprava(radky[2]), std::string(87, '='));

  // The close stored the position under the job's name as the database holds it.
  TIniSoubor ini(Cesta_Ini());
  const std::string sekce = Pocitac + " - TRIVASTO_HLIDAC.EXE - KONEC - Okno";
  EXPECT_EQ(ini.Cist_Cislo(sekce, "X", -1), 33);
  EXPECT_EQ(ini.Cist_Cislo(sekce, "Y", -1), 44);
}

TEST_F(Okno, SecondCopyBringsAVisibleWindowForwardAndLeavesAHiddenOneHidden) {
  TForm1 f({});
  Q(f).setWindowTitle(QString::fromUtf8("Trivasto: hlídač [DRUHÁ]"));
  const std::string titulek = CZ("Trivasto: hlídač [DRUHÁ]");
  const std::string instance = "trivasto_test_" + std::to_string(std::random_device{}());
  ASSERT_FALSE(Aplikace_Uz_Bezi(instance, "TForm1", titulek));

  QWidget jine;
  jine.show();
  auto aktivovat_jine = [&] {
    jine.activateWindow();
    return Dockat([&] { return QApplication::activeWindow() == &jine; });
  };

  // Hidden: the request arrives and changes nothing.
  ASSERT_TRUE(aktivovat_jine());
  ASSERT_TRUE(Aplikace_Uz_Bezi(instance, "TForm1", titulek));
  EXPECT_FALSE(Dockat([&] { return Q(f).isVisible(); }, 500));
  EXPECT_EQ(QApplication::activeWindow(), &jine);

  // Visible, also minimised: it comes to the foreground.
  Q(f).show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Q(f)));
  Q(f).showMinimized();
  ASSERT_TRUE(aktivovat_jine());
  ASSERT_TRUE(Aplikace_Uz_Bezi(instance, "TForm1", titulek));
  EXPECT_TRUE(Dockat([&] { return QApplication::activeWindow() == &Q(f); }));
  EXPECT_FALSE(Q(f).isMinimized());

  // A request for another job's window is not for this one.
  ASSERT_TRUE(aktivovat_jine());
  ASSERT_TRUE(Aplikace_Uz_Bezi(instance, "TForm1", CZ("Trivasto: hlídač [JINÁ]")));
  EXPECT_FALSE(Dockat([&] { return QApplication::activeWindow() == &Q(f); }, 500));
}

}  // namespace
