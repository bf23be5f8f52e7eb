/*
 * Draws the message box as a Qt dialog and returns the number of the button that ended it.
 * Zobrazit_Zpravu creates the form, has Pripravit fit it to one message and then runs it modally.
 * The constructor makes the pictures and buttons once, all hidden, and Pripravit shows those the
 * message needs. The cp1250 text is converted, wrapped and measured here, while sizes and
 * positions come from Rozvrhnout_Zpravu. Buttons, Esc, the close box and the waiting time all end
 * the box through done(), whose argument becomes the result of exec().
 */
#include "ui/MessagesCZ_Qt.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include "ui/Aplikace.h"
#include "util/Text.h"

namespace {

QString Na_Qt(const std::string& cp1250) { return QString::fromUtf8(Cp1250_Na_Utf8(cp1250)); }

// The glyph of each button in table order, and one for a style without that glyph.
const std::pair<QStyle::StandardPixmap, QStyle::StandardPixmap> Glyfy[Pocet_Tlacitek_Zpravy] = {
    {QStyle::SP_DialogYesButton, QStyle::SP_DialogApplyButton},
    {QStyle::SP_DialogNoButton, QStyle::SP_DialogCancelButton},
    {QStyle::SP_DialogOkButton, QStyle::SP_DialogApplyButton},
    {QStyle::SP_DialogCancelButton, QStyle::SP_DialogCloseButton},
    {QStyle::SP_DialogAbortButton, QStyle::SP_BrowserStop},
    {QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload},
    {QStyle::SP_DialogIgnoreButton, QStyle::SP_MediaSkipForward},
    {QStyle::SP_DialogYesToAllButton, QStyle::SP_DialogApplyButton},
    {QStyle::SP_DialogHelpButton, QStyle::SP_MessageBoxQuestion},
};

// Wraps Text into lines no wider than Sirka: at word boundaries, and inside a word only
// when the word alone is wider than a line (so the box never grows beyond the screen).
QString Zalomit(const QString& Text, const QFont& Pismo, int Sirka) {
  QString Vstup = Text;
  // The pair goes first; otherwise each "\r\n" would turn into two line breaks. "a\r\nb\rc"
  // becomes three lines.
  Vstup.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Vstup.replace(QChar('\r'), QChar('\n'));
  QTextOption Volby;
  Volby.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList Radky;
  for (const QString& Odstavec : Vstup.split(QChar('\n'))) {
    QTextLayout Rozlozeni(Odstavec, Pismo);
    Rozlozeni.setTextOption(Volby);
    Rozlozeni.beginLayout();
    // Stays true when the layout gives no line; an empty one is then added, so blank lines of the
    // message are kept: "a\n\nb" gives three lines.
    bool Prazdny = true;
    for (QTextLine Radek = Rozlozeni.createLine(); Radek.isValid(); Radek = Rozlozeni.createLine()) {
      // The width must be set before the line is read: it decides how much text the line takes,
      // and the next createLine goes on from there.
      Radek.setLineWidth(Sirka);
      QString Kus = Odstavec.mid(Radek.textStart(), Radek.textLength());
      while (!Kus.isEmpty() && Kus.back().isSpace()) Kus.chop(1);
      // Trailing spaces are gone by now, so they do not widen the measured text and with it the
      // box.
      Radky << Kus;
      Prazdny = false;
    }
    Rozlozeni.endLayout();
    if (Prazdny) Radky << QString();
  }
  return Radky.join(QChar('\n'));
}

QRect Na_Qt(const TObdelnik& o) { return QRect(o.X, o.Y, o.Sirka, o.Vyska); }

}  // namespace

// CustomizeWindowHint turns off the default window decorations, so the box has just those named
// here. The sizes and places set below are provisional; Pripravit replaces them for whatever it
// shows.
TMessageForm::TMessageForm(QWidget* Rodic)
    : QDialog(Rodic, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setFixedSize(792, 158);
  // The order follows the numbers Obrazek_Zpravy returns: kind 0, a warning, gives 2 and so
  // SP_MessageBoxWarning.
  const QStyle::StandardPixmap Ikony[4] = {QStyle::SP_MessageBoxInformation,
                                           QStyle::SP_MessageBoxCritical,
                                           QStyle::SP_MessageBoxWarning,
                                           QStyle::SP_MessageBoxQuestion};
  const int Ikony_Nahore[4] = {8, 24, 48, 72};
  for (int i = 0; i < 4; ++i) {
    Obrazky[i] = new QLabel(this);
    Obrazky[i]->setGeometry(Zprava_Obrazek_Levo, Ikony_Nahore[i], Zprava_Obrazek_Rozmer,
                            Zprava_Obrazek_Rozmer);
    Obrazky[i]->setPixmap(style()->standardIcon(Ikony[i], nullptr, this)
                              .pixmap(Zprava_Obrazek_Rozmer, Zprava_Obrazek_Rozmer));
    Obrazky[i]->hide();
  }
  Label1 = new QLabel(this);
  // The message is shown literally; otherwise QLabel could take text such as "<b>" for markup.
  Label1->setTextFormat(Qt::PlainText);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->move(Zprava_Text_Levo, Zprava_Text_Nahore);
  // Created in table order, so the tab order follows the button numbers.
  for (int i = 0; i < Pocet_Tlacitek; ++i) {
    Tlacitka[i] = new QPushButton(QString::fromUtf8(Tlacitka_Zpravy[i].Text), this);
    QIcon Glyf = style()->standardIcon(Glyfy[i].first, nullptr, this);
    if (Glyf.isNull()) Glyf = style()->standardIcon(Glyfy[i].second, nullptr, this);
    Tlacitka[i]->setIcon(Glyf);
    Tlacitka[i]->setGeometry(1 + i * 88, 120, Zprava_Tlacitko_Sirka, Zprava_Tlacitko_Vyska);
    Tlacitka[i]->hide();
    const int32_t Vysledek = Tlacitka_Zpravy[i].Vysledek;
    // The help button has the result Vysledek_Zadny and is left out, because done() closes the
    // dialog even with 0.
    if (Vysledek != Vysledek_Zadny)
      connect(Tlacitka[i], &QPushButton::clicked, this, [this, Vysledek] { done(Vysledek); });
  }
  connect(Tlacitka[8], &QPushButton::clicked, this, &TMessageForm::BitBtn9Click);
  Tlacitka[2]->setDefault(true);
  Timer_Cekani = new QTimer(this);
  Timer_Cekani->setTimerType(Qt::PreciseTimer);  // never before the promised time
  connect(Timer_Cekani, &QTimer::timeout, this, &TMessageForm::Timer_CekaniTimer);
}

// Has to run before exec(). The text is wrapped and measured first, since the layout of the box
// and its buttons depends on the size of the finished lines.
void TMessageForm::Pripravit(const std::string& Text, uint8_t Druh, uint16_t Tlacitka_Sada,
                             int32_t Vysledek_Po_Cekani_, int32_t Cekani_Sekund) {
  Vysledek_Po_Cekani = Vysledek_Po_Cekani_;
  const TObdelnik Plocha = Obrazovka();

  QString Radky = Zalomit(Na_Qt(Text), Label1->font(), Sirka_Textu_Zpravy(Plocha.Sirka));
  if (Radky.isEmpty()) Radky = QStringLiteral(" ");  // an empty text still takes one line
  // The rectangle is practically unlimited, so only the line breaks made by Zalomit shape the
  // result; half of INT_MAX leaves room for sums of coordinates.
  const QSize Rozmer_Textu = Label1->fontMetrics()
                                 .boundingRect(QRect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                               Qt::AlignLeft | Qt::AlignTop, Radky)
                                 .size();
  Label1->setText(Radky);
  const TRozvrzeni_Zpravy R =
      Rozvrhnout_Zpravu(Rozmer_Textu.width(), Rozmer_Textu.height(), Tlacitka_Sada, Plocha);
  Label1->setGeometry(Na_Qt(R.Text));

  // All four pictures are moved to the same spot and hidden, then at most one is shown; a kind of
  // 4 or above gives -1 and shows none.
  for (QLabel* Obrazek : Obrazky) {
    Obrazek->hide();
    Obrazek->move(Zprava_Obrazek_Levo, Zprava_Obrazek_Levo);
  }
  setWindowTitle(QString::fromStdString(Titulek_Zpravy(Druh)));
  if (Obrazek_Zpravy(Druh) >= 0) Obrazky[Obrazek_Zpravy(Druh)]->show();

  for (int i = 0; i < Pocet_Tlacitek; ++i) {
    // A hidden button gets the common top but keeps its x from the constructor; a visible one then
    // gets its whole rectangle from the layout.
    Tlacitka[i]->move(Tlacitka[i]->x(), R.Tlacitka_Nahore);
    Tlacitka[i]->setVisible(R.Viditelne[i]);
    if (R.Viditelne[i]) Tlacitka[i]->setGeometry(Na_Qt(R.Tlacitka[i]));
  }
  Esc_ = R.Esc;
  setFixedSize(R.Okno.Sirka, R.Okno.Vyska);
  move(R.Okno.X, R.Okno.Y);

  // A waiting time of 3 seconds gives 3000 ms, counted from here; zero or less starts no timer.
  // The tick is delivered once exec() runs the message loop.
  if (const int ms = Cekani_Zpravy_ms(Cekani_Sekund); ms > 0) {
    Timer_Cekani->setInterval(ms);
    Timer_Cekani->start();
  }
}

// Plain Esc must not reach QDialog, which would call reject() and close even a box without a
// cancel button. With Ano and Ne alone, Esc_ is 1, so Esc clicks Ne and the box returns 7.
void TMessageForm::keyPressEvent(QKeyEvent* Udalost) {
  if (Udalost->key() == Qt::Key_Escape && Udalost->modifiers() == Qt::NoModifier) {
    // Esc presses the visible cancel button; without one it does nothing.
    if (Esc_ >= 0 && !Tlacitka[Esc_]->isHidden()) Tlacitka[Esc_]->click();
    Udalost->accept();
    return;
  }
  QDialog::keyPressEvent(Udalost);
}

// QDialog calls this when the window is closed by its close box. Its own version would end with 0,
// which here means Vysledek_Zadny.
void TMessageForm::reject() { done(Vysledek_Storno); }

void TMessageForm::Timer_CekaniTimer() {
  // A QTimer repeats, so without the stop it would keep ticking in a box that stays open.
  Timer_Cekani->stop();
  // The result 0 means "stay open": the box then waits for the user.
  if (Vysledek_Po_Cekani != Vysledek_Zadny) done(Vysledek_Po_Cekani);
}

void TMessageForm::BitBtn9Click() {
  // The program ships no help file, so Napoveda_Kontext names no topic that could be
  // opened; the box stays open as it would after showing help.
}

int32_t Zobrazit_Zpravu(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                        int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund) {
  TMessageForm Dialog;
  Dialog.Pripravit(Text, Druh, Tlacitka, Vysledek_Po_Cekani, Cekani_Sekund);
  return Dialog.exec();
}
