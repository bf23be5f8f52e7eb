// The progress window under Qt's offscreen platform, alone and during real openings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "common/Qt_Aplikace.h"
#include "sql/SQL_Okno_Qt.h"
#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "util/Text.h"

namespace {

// The window as Qt draws it.
TSQLOkno_Qt* Q() { return static_cast<TSQLOkno_Qt*>(SQLOkno->Kresba.get()); }

// The literals here are UTF-8, while the session takes and returns texts in code page 1250.
std::string U(const char* Utf8) { return Utf8_Na_Cp1250(Utf8); }
// The panel text is converted back from Qt, so it can be compared directly with what was passed
// in.
std::string Text_Panelu() { return Utf8_Na_Cp1250(Q()->Panel1->text().toStdString()); }

// Every text the window shows, in order (repeats of the same text once): the text it has
// when it appears and each one it paints; whether the watched window was enabled then.
class Zaznam_Stavu : public QObject {
 public:
  // The filter sits on the application, not on the window, because the window does not exist yet
  // when recording starts. The application itself must already exist.
  explicit Zaznam_Stavu(QWidget* Sledovane = nullptr) : Sledovane_(Sledovane) {
    qApp->installEventFilter(this);
  }
  ~Zaznam_Stavu() override { qApp->removeEventFilter(this); }

  std::vector<std::string> Texty;
  bool Sledovane_Povoleno = false;  // at any paint
  // The height tells whether the cancel button was offered: the window is 73 high without it and
  // 120 with it.
  int Max_Vyska = 0;

 protected:
  bool eventFilter(QObject* Objekt, QEvent* Udalost) override {
    // SQLOkno is tested before Q() is called because Q() reads through it. Paint events are taken
    // from the panel, which is repainted whenever its text changes.
    const bool Ukazano = (Udalost->type() == QEvent::Show && SQLOkno != nullptr && Objekt == Q()) ||
                         (Udalost->type() == QEvent::Paint && Objekt->objectName() == "Panel1");
    if (Ukazano && SQLOkno != nullptr) {
      const std::string Text = Text_Panelu();
      if (Texty.empty() || Texty.back() != Text) Texty.push_back(Text);
      if (Sledovane_ != nullptr && Sledovane_->isEnabled()) Sledovane_Povoleno = true;
      Max_Vyska = std::max(Max_Vyska, Q()->height());
    }
    // False lets the event go on to its receiver; true would swallow it and the window would not
    // be painted.
    return false;
  }

 private:
  QWidget* Sledovane_;
};

// Answers the next question dialog with the button of that caption, and tells what the
// dialog looked like.
struct TOdpoved {
  QString Titulek, Text;
  QStringList Tlacitka;
  QMessageBox::Icon Ikona = QMessageBox::NoIcon;
};
// Call this before the question opens, since the question blocks its caller. The zero timer then
// fires inside the dialog's own event loop, when the dialog is the active modal widget. Popisek
// must match the whole caption, including the "&". Videno is used only then, so it must live until
// the question is answered.
void Odpovedet(const QString& Popisek, TOdpoved* Videno = nullptr) {
  QTimer::singleShot(0, qApp, [=] {
    auto* Dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    // The look is recorded before the click, because the click closes the dialog.
    if (Videno != nullptr) {
      Videno->Titulek = Dialog->windowTitle();
      Videno->Text = Dialog->text();
      Videno->Ikona = Dialog->icon();
      for (QAbstractButton* B : Dialog->buttons()) Videno->Tlacitka << B->text();
    }
    for (QAbstractButton* B : Dialog->buttons())
      if (B->text() == Popisek) B->click();
  });
}

// Drives the window through a session that is never opened, so these tests need no server. One
// ordinary window is enabled and one disabled beforehand, to tell what the progress window changes
// from what it must leave alone.
class Okno : public ::testing::Test {
 protected:
  void SetUp() override {
    Hlavni.resize(200, 100);
    Hlavni.show();
    Vypnute.show();
    Vypnute.setEnabled(false);
    S.Zobrazovat_Okno = true;
  }
  // SQLOkno is global, so texts a test leaves on show are removed here; otherwise the window would
  // still be there in the next test.
  void TearDown() override {
    while (S.Hloubka_Stavu > 0) SQL_Stav_Skryt(S);
    // The cancel button sets the cursor; outside an opening nothing restores it.
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  }

  QApplication& Aplikace = test::Qt_Aplikace();  // before any widget
  QWidget Hlavni;
  QWidget Vypnute;  // disabled before: stays so
  TSQL S;
};

TEST_F(Okno, NestedTextsReturnToTheOuterOneAndTheLastRemovalEnablesTheProgram) {
  SQL_Stav_Zobrazit(S, U("první"));
  ASSERT_NE(SQLOkno, nullptr);
  EXPECT_TRUE(Q()->isVisible());
  EXPECT_TRUE(Q()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(Q()->windowTitle(), "SQL");
  EXPECT_EQ(Q()->size(), QSize(292, 73));
  EXPECT_EQ(Q()->Panel1->geometry(), Q()->rect());
  // While a text is shown the program's other windows are disabled, and they stay so until the
  // last text is removed.
  EXPECT_FALSE(Hlavni.isEnabled());
  for (QLabel* L : {Q()->Label0, Q()->Label1, Q()->Label2}) {
    EXPECT_TRUE(L->text().isEmpty());
    EXPECT_TRUE(L->isHidden());
  }
  EXPECT_TRUE(Q()->Gauge1->isHidden());
  EXPECT_TRUE(Q()->BitBtn_Storno->isHidden());
  EXPECT_EQ(Q()->BitBtn_Storno->text(), "&Storno");
  EXPECT_FALSE(SQLOkno->Storno);

  SQL_Stav_Zobrazit(S, U("druhý"));
  SQL_Stav_Zobrazit(S, U("třetí"));
  EXPECT_EQ(S.Hloubka_Stavu, 3);
  EXPECT_EQ(Text_Panelu(), U("třetí"));
  SQL_Stav_Skryt(S);
  EXPECT_EQ(Text_Panelu(), U("druhý"));
  SQL_Stav_Skryt(S);
  EXPECT_EQ(Text_Panelu(), U("první"));
  EXPECT_FALSE(Hlavni.isEnabled());
  SQL_Stav_Skryt(S);
  EXPECT_EQ(SQLOkno, nullptr);
  EXPECT_EQ(S.Hloubka_Stavu, 0);
  EXPECT_TRUE(Hlavni.isEnabled());
  // Only windows that were enabled before are enabled again.
  EXPECT_FALSE(Vypnute.isEnabled());
}

TEST_F(Okno, BeyondAHundredTextsTheDeepestKeptOneComesBack) {
  // Texts 1 to 100 are kept for the return; 101 and 102 are shown but not stored. Going back from
  // 102 to depth 101 therefore shows t100, depth 100 shows t100 again, and depth 99 shows t99.
  for (int i = 1; i <= 102; ++i) SQL_Stav_Zobrazit(S, "t" + std::to_string(i));
  EXPECT_EQ(Text_Panelu(), "t102");
  SQL_Stav_Skryt(S);  // depth 101: not kept
  EXPECT_EQ(Text_Panelu(), "t100");
  SQL_Stav_Skryt(S);
  EXPECT_EQ(Text_Panelu(), "t100");
  SQL_Stav_Skryt(S);
  EXPECT_EQ(Text_Panelu(), "t99");
}

TEST_F(Okno, CancelButtonMakesTheWindowTaller) {
  SQL_Storno_Zobrazit(S);  // nothing on show: nothing happens
  EXPECT_EQ(SQLOkno, nullptr);

  SQL_Stav_Zobrazit(S, "x");
  SQL_Storno_Zobrazit(S);
  EXPECT_EQ(Q()->size(), QSize(292, 120));
  EXPECT_TRUE(Q()->BitBtn_Storno->isVisible());
  // The button keeps 15 pixels below it: 120 - 25 - 15 puts its top at 80. On the right it leaves
  // 292 - 195 - 75 = 22.
  EXPECT_EQ(Q()->BitBtn_Storno->geometry(), QRect(195, 120 - 25 - 15, 75, 25));
  EXPECT_FALSE(Q()->BitBtn_Storno->icon().isNull());
}

TEST_F(Okno, PanelIsDarkenedByATenth) {
  // A tenth is rounded and taken off, and a half goes to the even neighbour: 15 loses 1.5, rounded
  // to 2, and gives 13, but 25 loses 2.5, also rounded to 2, and gives 23.
  const std::pair<int, int> Pripady[] = {{0, 0},     {4, 4},     {5, 5},     {15, 13},  {25, 23},
                                         {225, 203}, {235, 211}, {240, 216}, {255, 229}};
  for (const auto& [c, v] : Pripady) EXPECT_EQ(SQL_Ztmavit(c), v) << c;

  SQL_Stav_Zobrazit(S, "x");
  // The expected colour is worked out from the window's own palette, so the check does not depend
  // on the style in use.
  const QColor Plocha = Q()->palette().color(QPalette::Button);
  const QColor Panel = Q()->Panel1->palette().color(QPalette::Window);
  EXPECT_EQ(Panel, QColor(SQL_Ztmavit(Plocha.red()), SQL_Ztmavit(Plocha.green()), SQL_Ztmavit(Plocha.blue())));
}

TEST_F(Okno, QuestionSpeaksCzechAndGives6ForYes) {
  TOdpoved Videno;
  Odpovedet("&Ano", &Videno);
  EXPECT_EQ(SQL_Zprava(U("Chcete opravdu operaci přerušit ?"), 0), 6);
  EXPECT_EQ(Videno.Titulek, QString::fromUtf8("Varování"));
  EXPECT_EQ(Videno.Text, QString::fromUtf8("Chcete opravdu operaci přerušit ?"));
  EXPECT_EQ(Videno.Ikona, QMessageBox::Warning);
  // The order of a dialog's buttons depends on the platform style, so the captions are sorted
  // before they are compared.
  Videno.Tlacitka.sort();
  EXPECT_EQ(Videno.Tlacitka, QStringList({"&Ano", "&Ne"}));

  const std::pair<int, const char*> Titulky[] = {{1, "Chyba"}, {2, "Informace"}, {3, "Potvrzení"}, {4, ""}};
  for (const auto& [Druh, Titulek] : Titulky) {
    TOdpoved V;
    Odpovedet("&Ne", &V);
    // No gives 7 and yes gives 6. The second argument selects the title, and 4 has none.
    EXPECT_EQ(SQL_Zprava("?", Druh), 7);
    EXPECT_EQ(V.Titulek, QString::fromUtf8(Titulek));
  }
}

TEST_F(Okno, CancelClickSetsStornoOnlyOnYes) {
  SQL_Stav_Zobrazit(S, "x");
  Odpovedet("&Ne");
  // The call returns only after the question is answered, so Storno can be checked straight away.
  SQLOkno->BitBtn_StornoClick();
  EXPECT_FALSE(SQLOkno->Storno);
  EXPECT_FALSE(SQL_Storno_Pozadovano(S));
  Odpovedet("&Ano");
  SQLOkno->BitBtn_StornoClick();
  EXPECT_TRUE(SQLOkno->Storno);
  EXPECT_TRUE(SQL_Storno_Pozadovano(S));
  SQL_Storno_Zrusit(S);
  EXPECT_FALSE(SQLOkno->Storno);
}

// Openings with the window on, against the test server.
class Okno_Pri_Praci : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Databazovy_Test::SetUp();
    // No waiting cursor may be left from before; only then do the later checks prove that the
    // opening restored it.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Hlavni.show();
    S.Zobrazovat_Okno = true;
  }
  void TearDown() override {
    // S is closed before the base class drops the database it is open on.
    SQL_Zavrit(S);
    // Undoes the short wait set by Server_Ktery_Nenabehne.
    SQL_Cekani_Na_Server_ms = 2000;
    test::Databazovy_Test::TearDown();
  }

  // A registered server whose program starts and does nothing, on a port nobody
  // listens on: the first attempt and all further ones fail.
  int32_t Server_Ktery_Nenabehne() {
    const std::filesystem::path Program = Jednotky.Cesta() / "nic";
    test::Zapsat(Program, "#!/bin/sh\nexit 0\n");
    // Without the right to execute, the program could not be started at all.
    std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
    test::Zapsat(Jednotky.Cesta() / "mysql.service", "[Service]\nExecStart=" + Program.string() + "\n");
    // Replaces the empty folder set by the base class, so that the search finds this server. The
    // next SetUp points the lookup at an empty folder again.
    Lokalni_Server_Adresare_Jednotek = {Jednotky.Text()};
    SQL_Cekani_Na_Server_ms = 300;
    // The temporary object lives to the end of this statement, so the number is read first and the
    // port is then left with no listener.
    return test::Mlcici_Port(false).Port();
  }

  std::string Otevira_Se(const std::string& Krok) {
    return U("Otevírá se databáze \"") + Databaze + "\"... (" + Krok + ")";
  }

  QApplication& Aplikace = test::Qt_Aplikace();  // before any widget
  QWidget Hlavni;
  TSQL S;
  test::Docasny_Adresar Jednotky;
};

TEST_F(Okno_Pri_Praci, OpeningThatSucceedsShowsItsStepsWhileTheProgramWaits) {
  Zaznam_Stavu Zaznam(&Hlavni);
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, test::kHeslo, Databaze, test::kPort, Chyba), 0);
  test::Provest(S, "select 1");
  // Steps appear in this order, with repeats of a text merged. The extra parentheses keep the
  // macro from splitting the list at its commas.
  EXPECT_EQ(Zaznam.Texty, (std::vector<std::string>{U("Kontroluje se dynamická knihovna..."),
                                                     Otevira_Se("connect"), Otevira_Se("attach"),
                                                     U("Zpracovává se SQL dotaz...")}));
  EXPECT_FALSE(Zaznam.Sledovane_Povoleno);
  EXPECT_EQ(SQLOkno, nullptr);
  EXPECT_EQ(S.Hloubka_Stavu, 0);
  EXPECT_TRUE(Hlavni.isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Okno_Pri_Praci, FailedFirstAttemptSearchesAndCountsTheFurtherAttempts) {
  const int32_t Port = Server_Ktery_Nenabehne();
  Zaznam_Stavu Zaznam(&Hlavni);
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(S, test::kLoopback, test::kUzivatel, test::kHeslo, Databaze, Port, Chyba), 4);
  EXPECT_NE(Chyba.find("Can't connect"), std::string::npos) << Chyba;
  // The first attempt carries no number. Only after the search for a server do three numbered
  // attempts follow, and the opening then gives up with code 4.
  EXPECT_EQ(Zaznam.Texty, (std::vector<std::string>{U("Kontroluje se dynamická knihovna..."),
                                                     Otevira_Se("connect"), U("Hledá se SQL server..."),
                                                     Otevira_Se("connect: 1. pokus"),
                                                     Otevira_Se("connect: 2. pokus"),
                                                     Otevira_Se("connect: 3. pokus")}));
  EXPECT_EQ(Zaznam.Max_Vyska, 120);  // the cancel button was offered
  EXPECT_FALSE(Zaznam.Sledovane_Povoleno);
  EXPECT_EQ(SQLOkno, nullptr);
  EXPECT_TRUE(Hlavni.isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Presses the cancel button once it is offered and answers the question.
void Stornovat(const QString& Odpoved) {
  // The opening blocks the test, so a timer looks every 10 ms, whenever the opening lets events
  // run, for a visible cancel button.
  auto* Casovac = new QTimer(qApp);
  QObject::connect(Casovac, &QTimer::timeout, [=] {
    if (SQLOkno == nullptr || !Q()->BitBtn_Storno->isVisible()) return;
    Casovac->deleteLater();
    // The timer must stop before the click, because the question runs an event loop in which it
    // would fire again.
    Casovac->stop();
    // The answer is queued first, since click() does not return until the question is closed.
    Odpovedet(Odpoved);
    Q()->BitBtn_Storno->click();
  });
  Casovac->start(10);
}

TEST_F(Okno_Pri_Praci, CancelEndsTheOpeningBeforeItsNextAttemptOnlyWhenConfirmed) {
  const int32_t Port = Server_Ktery_Nenabehne();
  struct TPripad {
    QString Odpoved;
    int32_t Vysledek;
    std::string Posledni_Text;
  };
  // Yes ends the opening with 1000 while attempt 1 is still the last text shown. No lets it run
  // through attempt 3 to the ordinary failure 4.
  const TPripad Pripady[] = {{"&Ano", 1000, Otevira_Se("connect: 1. pokus")},
                             {"&Ne", 4, Otevira_Se("connect: 3. pokus")}};
  for (const TPripad& P : Pripady) {
    Zaznam_Stavu Zaznam;
    Stornovat(P.Odpoved);
    std::string Chyba;
    EXPECT_EQ(SQL_Otevrit(S, test::kLoopback, test::kUzivatel, test::kHeslo, Databaze, Port, Chyba), P.Vysledek);
    ASSERT_FALSE(Zaznam.Texty.empty());
    EXPECT_EQ(Zaznam.Texty.back(), P.Posledni_Text);
    if (P.Vysledek == 1000) {
      EXPECT_EQ(Chyba, U("Uživatel stornoval..."));
    }
    EXPECT_EQ(SQLOkno, nullptr);
    EXPECT_TRUE(Hlavni.isEnabled());
  }
}

TEST_F(Okno_Pri_Praci, NothingIsCreatedWhileTheWindowIsOff) {
  S.Zobrazovat_Okno = false;
  // Counted before the openings, so that even a window created but never shown would be noticed at
  // the end.
  const int Oken = QApplication::topLevelWidgets().size();
  Zaznam_Stavu Zaznam(&Hlavni);
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, test::kHeslo, Databaze, test::kPort, Chyba), 0);
  test::Provest(S, "select 1");
  SQL_Zavrit(S);
  // The failing path is run as well, because it is the one that would search for a server and
  // offer the cancel button.
  EXPECT_EQ(SQL_Otevrit(S, test::kLoopback, test::kUzivatel, test::kHeslo, Databaze, Server_Ktery_Nenabehne(), Chyba), 4);
  EXPECT_TRUE(Zaznam.Texty.empty());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), Oken);
  EXPECT_EQ(S.Hloubka_Stavu, 0);
  EXPECT_EQ(SQLOkno, nullptr);
}

}  // namespace
