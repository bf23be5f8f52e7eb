/*
 * Draws the progress window as a frameless Qt tool window holding a raised frame, a label and a
 * progress bar. T_FTP_Form gets it from the factory and then drives it through the
 * T_FTP_Form_Kresba interface. Texts arrive in cp1250 and are converted here.
 */
#include "update/FTP_Okno_Qt.h"

#include "ui/Aplikace.h"
#include "util/Text.h"

namespace {

QRect Na_Qt(const TObdelnik& o) { return QRect(o.X, o.Y, o.Sirka, o.Vyska); }

}  // namespace

std::unique_ptr<T_FTP_Form_Kresba> Nakreslit_FTP_Form(T_FTP_Form&) {
  return std::make_unique<T_FTP_Form_Qt>();
}

T_FTP_Form_Qt::T_FTP_Form_Qt()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  Panel = new QFrame(this);
  Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel->setLineWidth(1);
  Lbl = new QLabel(Panel);
  Gauge = new QProgressBar(Panel);
  Gauge->setTextVisible(false);
  // The label must exist by now, because its font height decides how far down the gauge sits.
  const T_FTP_Form_Rozvrzeni R = Rozvrhnout_FTP_Form(Obrazovka(), Lbl->fontMetrics().height());
  setFixedSize(R.Okno.Sirka, R.Okno.Vyska);
  move(R.Okno.X, R.Okno.Y);
  Panel->setGeometry(0, 0, R.Okno.Sirka, R.Okno.Vyska);
  Lbl->setGeometry(Na_Qt(R.Popisek));
  Gauge->setGeometry(Na_Qt(R.Ukazatel));
  // An explicitly hidden child stays hidden when its parent is shown, so the gauge waits for
  // Nastavit_Ukazatel.
  Gauge->hide();
}

int T_FTP_Form_Qt::Nastavit_Text(const std::string& Text) {
  Lbl->setText(QString::fromUtf8(Cp1250_Na_Utf8(Text)));
  // Without this the width returned would be the old one, and the too-wide test in Zobrazit_Prubeh
  // would be wrong.
  Lbl->adjustSize();
  return Lbl->width();
}

void T_FTP_Form_Qt::Nastavit_Ukazatel(bool Videt, int Maximum, int Hodnota) {
  Gauge->setMaximum(Maximum);
  Gauge->setValue(Hodnota);
  Gauge->setVisible(Videt);
  // Paints at once, without waiting for the event loop to run.
  if (Videt) Gauge->repaint();
}

void T_FTP_Form_Qt::Ukazat(bool Videt) {
  setVisible(Videt);
  if (Videt) repaint();
}
