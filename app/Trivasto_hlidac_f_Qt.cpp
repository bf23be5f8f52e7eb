#include "app/Trivasto_hlidac_f_Qt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include "util/Text.h"

namespace {

QColor Na_Qt(const TBarva& b) { return QColor(b.R, b.G, b.B); }

}  // namespace

std::unique_ptr<TForm1_Okno> Nakreslit_Form1(TForm1_Udalosti& Form) {
  return std::make_unique<TForm1_Qt>(Form);
}

TForm1_Qt::TForm1_Qt(TForm1_Udalosti& Form)
    : TOkno_Qt(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Form_(Form) {
  setWindowTitle(QString::fromUtf8(form1::Titulek));
  setFixedSize(form1::Misto.Sirka, form1::Misto.Vyska);
  move(form1::Misto.X, form1::Misto.Y);
  QFont Pismo(QString::fromLatin1(form1::Pismo));
  Pismo.setStyleHint(QFont::SansSerif);
  Pismo.setPixelSize(form1::Pismo_Pixelu);
  setFont(Pismo);
  setAutoFillBackground(true);
  Nastavit_Barvu(form1::Seda);

  Label_Status = new QLabel(QStringLiteral("Label_Status"), this);
  Label_Status->setTextFormat(Qt::PlainText);
  Label_Status->setAlignment(Qt::AlignCenter);
  QFont Tucne(Pismo);
  Tucne.setPointSize(form1::Stav_Bodu);
  Tucne.setBold(true);
  Label_Status->setFont(Tucne);
  QPalette Paleta = Label_Status->palette();
  Paleta.setColor(QPalette::WindowText, Na_Qt(form1::Stav_Barva));
  Label_Status->setPalette(Paleta);
  const TObdelnik& S = form1::Stav_Misto;
  Label_Status->setGeometry(S.X, S.Y, S.Sirka, S.Vyska);
}

void TForm1_Qt::Nastavit_Barvu(const TBarva& Barva) {
  QPalette Paleta = palette();
  Paleta.setColor(QPalette::Window, Na_Qt(Barva));
  setPalette(Paleta);
}

int TForm1_Qt::Nastavit_Stav(const std::string& Text) {
  Label_Status->setText(QString::fromUtf8(Cp1250_Na_Utf8(Text)));
  Label_Status->adjustSize();
  return Label_Status->width();
}

void TForm1_Qt::Umistit_Stav(int X, int Y) { Label_Status->move(X, Y); }

bool TForm1_Qt::Je_Minimalizovano() const { return isMinimized(); }

void TForm1_Qt::Do_Popredi() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void TForm1_Qt::Zavrit() { close(); }

bool TForm1_Qt::event(QEvent* Udalost) {
  const bool Vysledek = QWidget::event(Udalost);
  if (Udalost->type() == QEvent::WindowActivate) Form_.FormActivate();
  return Vysledek;
}

void TForm1_Qt::showEvent(QShowEvent* Udalost) {
  QWidget::showEvent(Udalost);
  if (Zobrazeno_) return;
  Zobrazeno_ = true;
  // A window manager may keep a new window from being activated (focus-stealing
  // prevention, a start from a script). The lookup must not wait for a click then: the
  // first show counts as the first activation when no activation came first.
  activateWindow();
  QTimer::singleShot(0, this, [this] { Form_.FormActivate(); });
}

void TForm1_Qt::closeEvent(QCloseEvent* Udalost) {
  Form_.FormClose();
  Udalost->accept();
  // Closing the main window ends the program, also when the window is hidden.
  QCoreApplication::quit();
}
