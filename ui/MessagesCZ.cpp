#include "ui/MessagesCZ.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include "platform/Platforma.h"
#include "util/Text.h"

int32_t Napoveda_Kontext = 0;

namespace {

constexpr int Obrazek_Levo = 8;    // Image1 left and top
constexpr int Obrazek_Rozmer = 32;
constexpr int Label_Levo = 56;
constexpr int Label_Nahore = 16;
constexpr int Tlacitko_Sirka = 85;  // W of the layout
constexpr int Tlacitko_Vyska = 25;
constexpr int Minimalni_Sirka = 155;

QString Na_Qt(const std::string& cp1250) { return QString::fromUtf8(Cp1250_Na_Utf8(cp1250)); }

struct TTlacitko_Vzor {
  const char* Text;  // UTF-8 caption with its accelerator
  int32_t Vysledek;  // 0: the button closes nothing (help)
  QStyle::StandardPixmap Glyf;
  QStyle::StandardPixmap Nahradni;  // when the style has no glyph of that kind
};

const TTlacitko_Vzor Vzory[TMessageForm::Pocet_Tlacitek] = {
    {"&Ano", Vysledek_Ano, QStyle::SP_DialogYesButton, QStyle::SP_DialogApplyButton},
    {"&Ne", Vysledek_Ne, QStyle::SP_DialogNoButton, QStyle::SP_DialogCancelButton},
    {"&OK", Vysledek_OK, QStyle::SP_DialogOkButton, QStyle::SP_DialogApplyButton},
    {"&Storno", Vysledek_Storno, QStyle::SP_DialogCancelButton, QStyle::SP_DialogCloseButton},
    {"Př&erušit", Vysledek_Prerusit, QStyle::SP_DialogAbortButton, QStyle::SP_BrowserStop},
    {"O&pakovat", Vysledek_Opakovat, QStyle::SP_DialogRetryButton, QStyle::SP_BrowserReload},
    {"&Ignorovat", Vysledek_Ignorovat, QStyle::SP_DialogIgnoreButton,
     QStyle::SP_MediaSkipForward},
    {"&Všechny", Vysledek_Vsechny, QStyle::SP_DialogYesToAllButton, QStyle::SP_DialogApplyButton},
    {"&Nápověda", Vysledek_Zadny, QStyle::SP_DialogHelpButton, QStyle::SP_MessageBoxQuestion},
};

const char* const Tituly[4] = {"Varování", "Chyba", "Informace", "Potvrzení"};

// Bit of the button set for each button, in table order.
constexpr int Bity[TMessageForm::Pocet_Tlacitek] = {0, 1, 2, 3, 4, 5, 6, 7, 10};

// Wraps Text into lines no wider than Sirka: at word boundaries, and inside a word only
// when the word alone is wider than a line (so the box never grows beyond the screen).
QString Zalomit(const QString& Text, const QFont& Pismo, int Sirka) {
  QString Vstup = Text;
  Vstup.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Vstup.replace(QChar('\r'), QChar('\n'));
  QTextOption Volby;
  Volby.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QStringList Radky;
  for (const QString& Odstavec : Vstup.split(QChar('\n'))) {
    QTextLayout Rozlozeni(Odstavec, Pismo);
    Rozlozeni.setTextOption(Volby);
    Rozlozeni.beginLayout();
    bool Prazdny = true;
    for (QTextLine Radek = Rozlozeni.createLine(); Radek.isValid(); Radek = Rozlozeni.createLine()) {
      Radek.setLineWidth(Sirka);
      QString Kus = Odstavec.mid(Radek.textStart(), Radek.textLength());
      while (!Kus.isEmpty() && Kus.back().isSpace()) Kus.chop(1);
      Radky << Kus;
      Prazdny = false;
    }
    Rozlozeni.endLayout();
    if (Prazdny) Radky << QString();
  }
  return Radky.join(QChar('\n'));
}

}  // namespace

TMessageForm::TMessageForm(QWidget* Rodic)
    : QDialog(Rodic, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setFixedSize(792, 158);
  const QStyle::StandardPixmap Ikony[4] = {QStyle::SP_MessageBoxInformation,
                                           QStyle::SP_MessageBoxCritical,
                                           QStyle::SP_MessageBoxWarning,
                                           QStyle::SP_MessageBoxQuestion};
  const int Ikony_Nahore[4] = {8, 24, 48, 72};
  for (int i = 0; i < 4; ++i) {
    Obrazky[i] = new QLabel(this);
    Obrazky[i]->setGeometry(Obrazek_Levo, Ikony_Nahore[i], Obrazek_Rozmer, Obrazek_Rozmer);
    Obrazky[i]->setPixmap(style()->standardIcon(Ikony[i], nullptr, this)
                              .pixmap(Obrazek_Rozmer, Obrazek_Rozmer));
    Obrazky[i]->hide();
  }
  Label1 = new QLabel(this);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->move(Label_Levo, Label_Nahore);
  // Created in table order, so the tab order follows the button numbers.
  for (int i = 0; i < Pocet_Tlacitek; ++i) {
    Tlacitka[i] = new QPushButton(QString::fromUtf8(Vzory[i].Text), this);
    QIcon Glyf = style()->standardIcon(Vzory[i].Glyf, nullptr, this);
    if (Glyf.isNull()) Glyf = style()->standardIcon(Vzory[i].Nahradni, nullptr, this);
    Tlacitka[i]->setIcon(Glyf);
    Tlacitka[i]->setGeometry(1 + i * 88, 120, Tlacitko_Sirka, Tlacitko_Vyska);
    Tlacitka[i]->hide();
    const int32_t Vysledek = Vzory[i].Vysledek;
    if (Vysledek != Vysledek_Zadny)
      connect(Tlacitka[i], &QPushButton::clicked, this, [this, Vysledek] { done(Vysledek); });
  }
  connect(Tlacitka[8], &QPushButton::clicked, this, &TMessageForm::BitBtn9Click);
  Tlacitka[2]->setDefault(true);
  Timer_Cekani = new QTimer(this);
  Timer_Cekani->setTimerType(Qt::PreciseTimer);  // never before the promised time
  connect(Timer_Cekani, &QTimer::timeout, this, &TMessageForm::Timer_CekaniTimer);
}

void TMessageForm::Pripravit(const std::string& Text, uint8_t Druh, uint16_t Tlacitka_Sada,
                             int32_t Vysledek_Po_Cekani_, int32_t Cekani_Sekund) {
  Vysledek_Po_Cekani = Vysledek_Po_Cekani_;
  const QScreen* Obrazovka = QGuiApplication::primaryScreen();
  const QRect Plocha = Obrazovka ? Obrazovka->geometry() : QRect(0, 0, 800, 600);

  // The text wraps within the screen width less the margins and then takes the size of
  // the wrapped text: as narrow as its longest line, as high as its lines.
  const int Sirka_Textu = Plocha.width() - Obrazek_Levo - Label_Levo - 50;
  QString Radky = Zalomit(Na_Qt(Text), Label1->font(), std::max(Sirka_Textu, 1));
  if (Radky.isEmpty()) Radky = QStringLiteral(" ");  // an empty text still takes one line
  const QSize Rozmer_Textu = Label1->fontMetrics()
                                 .boundingRect(QRect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                               Qt::AlignLeft | Qt::AlignTop, Radky)
                                 .size();
  Label1->setText(Radky);
  Label1->setGeometry(Label_Levo, Label_Nahore, Rozmer_Textu.width(), Rozmer_Textu.height());
  int Sirka = std::max(Label_Levo + Label1->width() + Obrazek_Levo, Minimalni_Sirka);

  for (QLabel* Obrazek : Obrazky) {
    Obrazek->hide();
    Obrazek->move(Obrazek_Levo, Obrazek_Levo);
  }
  for (QPushButton* Tlacitko : Tlacitka) Tlacitko->hide();
  static const int Obrazek_Druhu[4] = {2, 1, 0, 3};
  if (Druh < 4) {
    setWindowTitle(QString::fromUtf8(Tituly[Druh]));
    Obrazky[Obrazek_Druhu[Druh]]->show();
  } else {
    setWindowTitle(QString());
  }

  int Pocet = 0;
  for (int i = 0; i < Pocet_Tlacitek; ++i) {
    if (Tlacitka_Sada & (1u << Bity[i])) {
      Tlacitka[i]->show();
      ++Pocet;
    }
  }
  // Esc: "cancel" always; "no" when there is no "cancel"; OK when it stands alone.
  Storno_ = {};
  Storno_[3] = true;
  if ((Tlacitka_Sada & Tlacitko_Ne) && !(Tlacitka_Sada & Tlacitko_Storno)) Storno_[1] = true;
  if (Tlacitka_Sada == Tlacitko_OK) Storno_[2] = true;

  Sirka = std::max(Sirka, Pocet * (Tlacitko_Sirka + 4) + 4);
  const int Mezera = (Sirka - Pocet * Tlacitko_Sirka) / (Pocet + 1);
  const int Vyska = Label_Nahore + Label1->height() + Tlacitko_Vyska + 40;
  int k = 0;
  for (QPushButton* Tlacitko : Tlacitka) {
    Tlacitko->move(Tlacitko->x(), Vyska - Tlacitko_Vyska - 10);
    if (Tlacitko->isHidden()) continue;
    ++k;
    Tlacitko->move((k - 1) * Tlacitko_Sirka + k * Mezera, Tlacitko->y());
  }
  setFixedSize(Sirka, Vyska);
  // The frame is the window manager's and unknown before the window is shown, so the
  // client area is what gets centred.
  move(Plocha.x() + (Plocha.width() - Sirka) / 2, Plocha.y() + (Plocha.height() - Vyska) / 2);

  if (Cekani_Sekund > 0) {
    const int64_t Milisekund = std::min<int64_t>(int64_t{Cekani_Sekund} * 1000, INT_MAX);
    Timer_Cekani->setInterval(static_cast<int>(Milisekund));
    Timer_Cekani->start();
  }
}

void TMessageForm::keyPressEvent(QKeyEvent* Udalost) {
  if (Udalost->key() == Qt::Key_Escape && Udalost->modifiers() == Qt::NoModifier) {
    // Esc presses the visible cancel button; without one it does nothing.
    for (int i = 0; i < Pocet_Tlacitek; ++i) {
      if (Storno_[i] && !Tlacitka[i]->isHidden()) {
        Tlacitka[i]->click();
        return;
      }
    }
    Udalost->accept();
    return;
  }
  QDialog::keyPressEvent(Udalost);
}

void TMessageForm::reject() { done(Vysledek_Storno); }

void TMessageForm::Timer_CekaniTimer() {
  Timer_Cekani->stop();
  // The result 0 means "stay open": the box then waits for the user.
  if (Vysledek_Po_Cekani != Vysledek_Zadny) done(Vysledek_Po_Cekani);
}

void TMessageForm::BitBtn9Click() {
  // The program ships no help file, so Napoveda_Kontext names no topic that could be
  // opened; the box stays open as it would after showing help.
}

void Zrcadlit_Na_Chybovy_Vystup(const std::string& Text) {
  platforma::Zapsat_Chybovy_Vystup(Cp1250_Na_Utf8(Text) + '\n');
}

int32_t MessageDlgCZ(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                     int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund, int32_t Napoveda) {
  Napoveda_Kontext = Napoveda;
  Zrcadlit_Na_Chybovy_Vystup(Druh < 4 ? Utf8_Na_Cp1250(Tituly[Druh]) + ": " + Text : Text);

  // Without a widget application there is no screen to show the box on: the message has
  // gone to standard error, and the box ends as its waiting time would, or as closed.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return Cekani_Sekund > 0 ? Vysledek_Po_Cekani : Vysledek_Storno;

  TMessageForm Dialog;
  Dialog.Pripravit(Text, Druh, Tlacitka, Vysledek_Po_Cekani, Cekani_Sekund);
  return Dialog.exec();
}
