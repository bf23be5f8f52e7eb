/*
 * Checks the Czech message box from two sides. The layout cases call Pripravit on a TMessageForm
 * and read positions, captions and timer straight from its widgets, without entering a modal loop.
 * The behaviour cases call MessageDlgCZ, which blocks until the box closes, so each user action
 * has to be queued with Na_Dialogu beforehand and runs inside that loop. Expected sizes are
 * derived from the label and the primary screen, so that they hold for other fonts and
 * resolutions.
 */
#include "ui/MessagesCZ_Qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "common/Qt_Aplikace.h"
#include "util/Text.h"

namespace {

// Google Test runs SetUp before the first test, which gives Qt its application object before a
// widget is constructed; Qt aborts on a widget made without one.
class Qt_Prostredi : public testing::Environment {
 public:
  void SetUp() override { test::Qt_Aplikace(); }
};
// The variable exists only so that the registration runs during static initialization, before the
// tests start. Google Test takes ownership of the environment, so it must not be deleted here.
const auto* const prostredi = testing::AddGlobalTestEnvironment(new Qt_Prostredi);

// The origin of the primary screen need not be 0,0 when there are several monitors, so the
// position checks add x() and y().
QRect Obrazovka() { return QGuiApplication::primaryScreen()->geometry(); }

// Keeps the order of Tlacitka, so comparing the result checks order as well as position. isHidden
// tells whether the button itself was hidden; isVisible would also be false while the form is not
// shown.
std::vector<int> Leve_Okraje_Tlacitek(const TMessageForm& f) {
  std::vector<int> x;
  for (QPushButton* b : f.Tlacitka)
    if (!b->isHidden()) x.push_back(b->x());
  return x;
}

// Runs Krok on the open modal box once the loop of MessageDlgCZ is running.
void Na_Dialogu(int ms, std::function<void(TMessageForm*)> Krok) {
  // The timer can fire only in a running event loop, so this has to be called before MessageDlgCZ.
  // Krok is copied because the parameter is gone by then; locals that a step captures by reference
  // must live until MessageDlgCZ returns.
  QTimer::singleShot(ms, [Krok] {
    auto* d = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
    // A fatal assertion leaves only this lambda, not the test; it keeps Krok from being called
    // with null.
    ASSERT_NE(d, nullptr) << "no message box open";
    Krok(d);
  });
}

void Stisknout(TMessageForm* d, Qt::Key klavesa) {
  // Keys go where a real keyboard would send them; a box without a focused widget, such as one
  // with no buttons, gets them itself.
  QWidget* cil = d->focusWidget() ? d->focusWidget() : d;
  QTest::keyClick(cil, klavesa);
}

TEST(MessageDlgCZ, ShortTextLayoutCentresButtonsWithEqualGaps) {
  struct Pripad {
    uint16_t tlacitka;
    int sirka;
    std::vector<int> leve;
  };
  // n buttons of 85 with gaps of 4 need 89n + 4 pixels: 182 for two, 271 for three. One needs only
  // 93, so the width stays at 155 and the button is centred at (155 - 85) / 2 = 35.
  const Pripad pripady[] = {
      {Tlacitko_OK, 155, {35}},
      {Tlacitko_Ano | Tlacitko_Ne, 182, {4, 93}},
      {Tlacitko_Ano | Tlacitko_Ne | Tlacitko_Storno, 271, {4, 93, 182}},
      // Bits 8, 9 and above 10 name no button.
      {0xFB00, 155, {}},
      {0, 155, {}},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(p.tlacitka);
    TMessageForm f;
    f.Pripravit(CZ("Ahoj"), Zprava_Chyba, p.tlacitka, 1, 0);
    EXPECT_EQ(f.width(), p.sirka);
    EXPECT_EQ(Leve_Okraje_Tlacitek(f), p.leve);
    // The button tops at height - 35 are thus 30 pixels below the label, and 10 pixels remain
    // under the buttons.
    EXPECT_EQ(f.height(), 16 + f.Label1->height() + 25 + 40);
    for (QPushButton* b : f.Tlacitka) {
      EXPECT_EQ(b->y(), f.height() - 35);
      EXPECT_EQ(b->size(), QSize(85, 25));
    }
    EXPECT_EQ(f.pos(), QPoint(Obrazovka().x() + (Obrazovka().width() - f.width()) / 2,
                              Obrazovka().y() + (Obrazovka().height() - f.height()) / 2));
  }
}

TEST(MessageDlgCZ, EveryButtonInTableOrderWithCzechCaptions) {
  TMessageForm f;
  f.Pripravit(CZ("Vše"), Zprava_Potvrzeni, 0x04FF, 1, 0);
  std::vector<QString> texty;
  for (QPushButton* b : f.Tlacitka) {
    EXPECT_FALSE(b->isHidden());
    EXPECT_FALSE(b->icon().isNull());
    texty.push_back(b->text());
  }
  EXPECT_EQ(texty, (std::vector<QString>{"&Ano", "&Ne", "&OK", "&Storno", "Př&erušit",
                                          "O&pakovat", "&Ignorovat", "&Všechny", "&Nápověda"}));
  // Nine buttons need 9 x 89 + 4 pixels; the gap is then (805 - 765) div 10 = 4.
  EXPECT_EQ(f.width(), 805);
  // Button k has k - 1 buttons and k gaps to its left: 4 for the first, 93 for the second, 8 x 85
  // + 36 = 716 for the ninth.
  std::vector<int> ocekavane;
  for (int k = 1; k <= 9; ++k) ocekavane.push_back((k - 1) * 85 + k * 4);
  EXPECT_EQ(Leve_Okraje_Tlacitek(f), ocekavane);
}

TEST(MessageDlgCZ, KindChoosesTitleAndIcon) {
  struct Pripad {
    uint8_t druh;
    const char* titulek;
    int obrazek;  // index into Obrazky, -1 none
  };
  // The pictures are not stored in the order of the kinds: kind 0 shows picture 2 and kind 2 shows
  // picture 0. A kind above 3 gives an empty title and no picture.
  const Pripad pripady[] = {{0, "Varování", 2}, {1, "Chyba", 1}, {2, "Informace", 0},
                            {3, "Potvrzení", 3}, {4, "", -1}, {255, "", -1}};
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(int(p.druh));
    TMessageForm f;
    f.Pripravit(CZ("Text"), p.druh, Tlacitko_OK, 1, 0);
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8(p.titulek));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(!f.Obrazky[i]->isHidden(), i == p.obrazek) << i;
      EXPECT_EQ(f.Obrazky[i]->geometry(), QRect(8, 8, 32, 32));
      EXPECT_FALSE(f.Obrazky[i]->pixmap().isNull());
    }
  }
}

TEST(MessageDlgCZ, LongTextWrapsAtScreenWidthLess114) {
  // With 56 pixels left of the label and 8 right of it, the widest form is 50 pixels narrower than
  // the screen: 1870 on a screen of 1920.
  const int sirka_textu = Obrazovka().width() - 114;
  std::string slova;
  for (int i = 0; i < 400; ++i) slova += CZ("slovo ");
  // Without blanks there is no word boundary to wrap at, so this text has to be split inside the
  // word.
  const std::string bez_mezer(3000, 'x');
  for (const std::string& text : {slova, bez_mezer}) {
    TMessageForm f;
    f.Pripravit(text, Zprava_Chyba, Tlacitko_OK, 1, 0);
    const int radek = f.Label1->fontMetrics().height();
    EXPECT_LE(f.Label1->width(), sirka_textu);
    // A line with room for one more word would have taken it, so the label ends less than one word
    // short of the limit.
    EXPECT_GT(f.Label1->width(), sirka_textu - f.Label1->fontMetrics().horizontalAdvance("slovo "));
    EXPECT_GT(f.Label1->height(), 3 * radek);
    EXPECT_EQ(f.Label1->pos(), QPoint(56, 16));
    EXPECT_EQ(f.width(), 56 + f.Label1->width() + 8);
    EXPECT_EQ(f.height(), 16 + f.Label1->height() + 65);
    EXPECT_EQ(f.x(), Obrazovka().x() + (Obrazovka().width() - f.width()) / 2);
    // Every shown line fits the label.
    for (const QString& r : f.Label1->text().split('\n'))
      EXPECT_LE(f.Label1->fontMetrics().horizontalAdvance(r), f.Label1->width()) << r.size();
  }
}

TEST(MessageDlgCZ, LineBreaksInTheTextStartNewLines) {
  TMessageForm jeden, tri;
  jeden.Pripravit(CZ("Řádek"), Zprava_Informace, Tlacitko_OK, 1, 0);
  tri.Pripravit(CZ("Řádek\r\nŘádek\nŘádek"), Zprava_Informace, Tlacitko_OK, 1, 0);
  // CR LF counts as one break and leaves no CR in the label.
  EXPECT_EQ(tri.Label1->text(), QString::fromUtf8("Řádek\nŘádek\nŘádek"));
  EXPECT_GT(tri.Label1->height(), 2 * jeden.Label1->height());
  EXPECT_EQ(tri.Label1->width(), jeden.Label1->width());
}

TEST(MessageDlgCZ, EscapeAndCloseBoxResults) {
  struct Pripad {
    uint16_t tlacitka;
    int esc;  // 0: Esc leaves the box open
  };
  // Esc means Storno where it is shown, otherwise Ne, otherwise OK if that is the only button. OK
  // beside the help button, or Ano alone, leaves Esc without effect.
  const Pripad pripady[] = {
      {Tlacitko_OK, Vysledek_OK},
      {Tlacitko_Ano | Tlacitko_Ne, Vysledek_Ne},
      {Tlacitko_Ano | Tlacitko_Ne | Tlacitko_Storno, Vysledek_Storno},
      {Tlacitko_OK | Tlacitko_Storno, Vysledek_Storno},
      {Tlacitko_OK | Tlacitko_Ne, Vysledek_Ne},
      {Tlacitko_OK | Tlacitko_Napoveda, 0},
      {Tlacitko_Ano, 0},
      {0, 0},
  };
  for (const Pripad& p : pripady) {
    SCOPED_TRACE(p.tlacitka);
    bool otevreno_po_esc = false;
    Na_Dialogu(50, [&](TMessageForm* d) {
      Stisknout(d, Qt::Key_Escape);
      otevreno_po_esc = d->isVisible();
      // The waiting time is 0, so a box that ignored Esc must be closed here or MessageDlgCZ would
      // not return. That is why Vysledek_Storno is expected for these rows.
      if (otevreno_po_esc) d->close();
    });
    const int32_t r = MessageDlgCZ(CZ("Esc?"), Zprava_Potvrzeni, p.tlacitka, 0, 0, 0);
    EXPECT_EQ(r, p.esc ? p.esc : Vysledek_Storno);
    EXPECT_EQ(otevreno_po_esc, p.esc == 0);

    // The close box gives 2 whatever buttons are shown.
    Na_Dialogu(50, [](TMessageForm* d) { d->close(); });
    EXPECT_EQ(MessageDlgCZ(CZ("Zavřít"), Zprava_Potvrzeni, p.tlacitka, 0, 0, 0),
              Vysledek_Storno);
  }
}

TEST(MessageDlgCZ, ButtonsAndEnterGiveTheirResults) {
  // Pairs of index in Tlacitka and result; the two orders differ, as OK is third but gives 1.
  // Index 8, the help button, is left out because it does not end the box.
  const std::pair<int, int32_t> pripady[] = {{0, 6}, {1, 7}, {2, 1}, {3, 2}, {4, 3},
                                             {5, 4}, {6, 5}, {7, 8}};
  for (auto [i, vysledek] : pripady) {
    Na_Dialogu(20, [i](TMessageForm* d) { d->Tlacitka[i]->click(); });
    EXPECT_EQ(MessageDlgCZ(CZ("Klik"), Zprava_Informace, 0x04FF, 0, 0, 0), vysledek) << i;
  }
  // OK is the default button.
  Na_Dialogu(20, [](TMessageForm* d) { QTest::keyClick(d, Qt::Key_Return); });
  EXPECT_EQ(MessageDlgCZ(CZ("Enter"), Zprava_Informace, Tlacitko_Ano | Tlacitko_OK, 0, 0, 0),
            Vysledek_OK);
}

TEST(MessageDlgCZ, HelpButtonKeepsTheBoxOpenAndRemembersTheContext) {
  bool otevreno = false;
  Na_Dialogu(20, [&](TMessageForm* d) {
    d->Tlacitka[8]->click();
    // The delay gives a close caused by the help click time to take effect. With d as context
    // object, the timer is dropped if the box is destroyed first.
    QTimer::singleShot(50, d, [&otevreno, d] {
      otevreno = d->isVisible();
      d->Tlacitka[2]->click();
    });
  });
  EXPECT_EQ(MessageDlgCZ(CZ("Nápověda"), Zprava_Informace, Tlacitko_OK | Tlacitko_Napoveda, 0,
                         0, 77),
            Vysledek_OK);
  EXPECT_TRUE(otevreno);
  EXPECT_EQ(Napoveda_Kontext, 77);
}

TEST(MessageDlgCZ, WaitingTimeClosesWithTheGivenResult) {
  QElapsedTimer hodiny;
  hodiny.start();
  EXPECT_EQ(MessageDlgCZ(CZ("Zavře se samo"), Zprava_Chyba, Tlacitko_OK, 1, 5, 0), Vysledek_OK);
  // The 100 ms below five seconds allow for a timer firing slightly early, as Qt's coarse timers
  // may.
  EXPECT_GE(hodiny.elapsed(), 4900);

  // A result chosen by the caller, and a button pressed first wins over the waiting time.
  EXPECT_EQ(MessageDlgCZ(CZ("Opakovat"), Zprava_Chyba, Tlacitko_OK, Vysledek_Opakovat, 1, 0),
            Vysledek_Opakovat);
  Na_Dialogu(50, [](TMessageForm* d) { d->Tlacitka[0]->click(); });
  EXPECT_EQ(MessageDlgCZ(CZ("Ano?"), Zprava_Potvrzeni, Tlacitko_Ano, Vysledek_OK, 1, 0),
            Vysledek_Ano);
}

TEST(MessageDlgCZ, WaitingTimeWithResultZeroLeavesTheBoxOpen) {
  // Both flags start with the value that fails the test, so a step that never ran is noticed.
  bool otevreno = false, casovac_bezi = true;
  // At 1500 ms the one-second wait is over: result 0 has not closed the box, and the timer has
  // stopped instead of repeating. The click on OK then ends the loop.
  Na_Dialogu(1500, [&](TMessageForm* d) {
    otevreno = d->isVisible();
    casovac_bezi = d->Timer_Cekani->isActive();
    d->Tlacitka[2]->click();
  });
  EXPECT_EQ(MessageDlgCZ(CZ("Čekám"), Zprava_Chyba, Tlacitko_OK, 0, 1, 0), Vysledek_OK);
  EXPECT_TRUE(otevreno);
  EXPECT_FALSE(casovac_bezi);
}

TEST(MessageDlgCZ, WaitingTimeLimits) {
  TMessageForm bez, dlouho;
  // A negative waiting time starts no timer, just like none at all.
  bez.Pripravit(CZ("x"), Zprava_Chyba, Tlacitko_OK, 1, -5);
  EXPECT_FALSE(bez.Timer_Cekani->isActive());
  // Seconds beyond what a timer holds in milliseconds wait as long as it can, not wrap.
  dlouho.Pripravit(CZ("x"), Zprava_Chyba, Tlacitko_OK, 1, INT32_MAX);
  EXPECT_TRUE(dlouho.Timer_Cekani->isActive());
  // INT32_MAX seconds times 1000 does not fit an int, so the interval is capped at 2147483647 ms,
  // almost 25 days.
  EXPECT_EQ(dlouho.Timer_Cekani->interval(), INT32_MAX);
}

}  // namespace
