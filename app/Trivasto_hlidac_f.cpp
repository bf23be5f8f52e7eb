#include "app/Trivasto_hlidac_f.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>

#include "config/IniSoubor.h"
#include "config/Start_Aplikace.h"
#include "log/Logovani.h"
#include "ui/MessagesCZ.h"
#include "util/Rutiny.h"
#include "util/Text.h"

bool Vzdalena_Zaloha = false;

namespace {

const QColor Seda(128, 128, 128);
const QColor Zelena(0, 128, 0);
const QColor Cervena_Barva(255, 0, 0);

constexpr int Status_Nahore = 13;

void Nastavit_Barvu(QWidget* Okno, const QColor& Barva) {
  QPalette Paleta = Okno->palette();
  Paleta.setColor(QPalette::Window, Barva);
  Okno->setPalette(Paleta);
}

// Without a display nobody sees the window; its lines then go to standard error too.
bool Bez_Obrazovky() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace

int Nazev_Z_Parametru(const std::vector<std::string>& Parametry, std::string& Nazev_Zalohy) {
  if (Parametry.size() > 1) return 2;
  if (Parametry.empty()) return 1;
  // Checked after the conversion, which is what the log files' names are made of.
  std::string Nazev;
  if (!Utf8_Na_Cp1250_Presne(Parametry.front(), Nazev) || Nazev.empty() ||
      Nazev.find_first_of("/\\:") != std::string::npos ||
      std::any_of(Nazev.begin(), Nazev.end(), Je_Ridici_Znak))
    return 1;
  Nazev_Zalohy = Velka_Pismena(Nazev);
  return 0;
}

TForm1::TForm1(std::vector<std::string> Parametry)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      Parametry_(std::move(Parametry)) {
  setWindowTitle(QString::fromUtf8("Trivasto: hlídač"));
  setFixedSize(500, 40);
  move(192, 142);
  QFont Pismo(QStringLiteral("MS Sans Serif"));
  Pismo.setStyleHint(QFont::SansSerif);
  Pismo.setPixelSize(11);
  setFont(Pismo);
  setAutoFillBackground(true);
  Nastavit_Barvu(this, Seda);

  Label_Status = new QLabel(QStringLiteral("Label_Status"), this);
  Label_Status->setTextFormat(Qt::PlainText);
  Label_Status->setAlignment(Qt::AlignCenter);
  QFont Tucne(Pismo);
  Tucne.setPointSize(8);
  Tucne.setBold(true);
  Label_Status->setFont(Tucne);
  QPalette Paleta = Label_Status->palette();
  Paleta.setColor(QPalette::WindowText, Qt::white);
  Label_Status->setPalette(Paleta);
  Label_Status->setGeometry(212, Status_Nahore, 75, 13);

  Timer_Konec = new TCasovac(this);
  Timer_Konec->setInterval(2000);
  connect(Timer_Konec, &QTimer::timeout, this, &TForm1::Timer_KonecTimer);
  Timer_Aktivity = new TCasovac(this);
  Timer_Aktivity->setInterval(10000);
  connect(Timer_Aktivity, &QTimer::timeout, this, &TForm1::Timer_AktivityTimer);

  Aplikace_Nastavit_Obsluhu(
      [this](const std::string& Trida, const std::string& Titulek) {
        Obslouzit_Instanci(Trida, Titulek);
      });
}

TForm1::~TForm1() { Aplikace_Nastavit_Obsluhu(nullptr); }

void TForm1::FormCreate() {
  Prvni_Aktivace = false;
  const int Kontrola = Nazev_Z_Parametru(Parametry_, Nazev_Zalohy);
  if (Kontrola != 0) {
    // Nothing is logged: no log file is open yet, and none is to be made.
    MessageDlgCZ(Kontrola == 2 ? CZ("Program musí být spuštěn pouze s jedním parametrem...")
                               : CZ("Program musí být spuštěn s parametrem..."),
                 Zprava_Chyba, Tlacitko_OK, Vysledek_OK, 5, 0);
    Ukoncit_Aplikaci(0);
  }
  Start_Aplikace(this, Nazev_Zalohy);
  Prvni_Aktivace = true;
}

void TForm1::Zobraz_Stav(bool Cervena, const std::string& Text) {
  Nastavit_Barvu(this, Cervena ? Cervena_Barva : (Vzdalena_Zaloha ? Zelena : Seda));
  Label_Status->setText(QString::fromUtf8(Cp1250_Na_Utf8(Text)));
  Label_Status->adjustSize();
  Label_Status->move((width() - Label_Status->width()) / 2, Status_Nahore);
  // Drawn now, not when the loop gets to it: callers go on working or sleeping.
  repaint();
  if (Bez_Obrazovky()) Zrcadlit_Na_Chybovy_Vystup(Text);
}

bool TForm1::event(QEvent* Udalost) {
  const bool Vysledek = QWidget::event(Udalost);
  if (Udalost->type() == QEvent::WindowActivate) FormActivate();
  return Vysledek;
}

void TForm1::showEvent(QShowEvent* Udalost) {
  QWidget::showEvent(Udalost);
  if (Zobrazeno_) return;
  Zobrazeno_ = true;
  // A window manager may keep a new window from being activated (focus-stealing
  // prevention, a start from a script). The lookup must not wait for a click then: the
  // first show counts as the first activation when no activation came first.
  activateWindow();
  QTimer::singleShot(0, this, &TForm1::FormActivate);
}

void TForm1::FormActivate() {
  if (!Prvni_Aktivace) return;
  Prvni_Aktivace = false;
  Nacti_Zalohu();
}

void TForm1::closeEvent(QCloseEvent* Udalost) {
  FormClose();
  Udalost->accept();
  // Closing the main window ends the program, also when the window is hidden.
  QCoreApplication::quit();
}

void TForm1::FormClose() { Konec_Aplikace(this); }

void TForm1::Timer_KonecTimer() {
  Timer_Konec->stop();
  Log_Zapsat(Log_OK, CZ("Aplikace ") + Aplikace + " / " + Nazev_Zalohy + CZ(" ukončena..."));
  Log_Zapsat(Log_OK, std::string(87, '='));
  close();
}

// Another copy for the same job asks for this window: a visible one comes forward; a
// hidden one (a local job) stays hidden.
void TForm1::Obslouzit_Instanci(const std::string& Trida, const std::string& Titulek) {
  if (!Trida.empty() && Trida != metaObject()->className()) return;
  if (!Titulek.empty() && Titulek != Utf8_Na_Cp1250(windowTitle().toStdString())) return;
  if (!isVisible()) return;
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}
