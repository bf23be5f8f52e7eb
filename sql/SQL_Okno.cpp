#include "sql/SQL_Okno.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "sql/SQLUnit.h"
#include "util/Text.h"

TSQLOkno* SQLOkno = nullptr;

namespace {

constexpr int kMax_Textu = 100;

QString Qt_Text(const std::string& Cp1250) { return QString::fromUtf8(Cp1250_Na_Utf8(Cp1250)); }

bool Je_Gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
bool Je_Widgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

TKurzor Kurzor_Obrazovky() {
  if (!Je_Gui()) return Bez_Kurzoru;
  const QCursor* Kurzor = QGuiApplication::overrideCursor();
  return Kurzor == nullptr ? Bez_Kurzoru : static_cast<TKurzor>(Kurzor->shape());
}

// The application's cursor becomes Kurzor, replacing the one in force (Bez_Kurzoru: the
// windows' own cursors again).
void Nastavit_Kurzor_Obrazovky(TKurzor Kurzor) {
  if (!Je_Gui()) return;
  const bool Ma_Kurzor = QGuiApplication::overrideCursor() != nullptr;
  if (Kurzor == Bez_Kurzoru) {
    if (Ma_Kurzor) QGuiApplication::restoreOverrideCursor();
  } else if (Ma_Kurzor) {
    QGuiApplication::changeOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Kurzor)));
  }
}

QLabel* Popisek(QWidget* Rodic, const char* Jmeno, int x, int y, int w, int h) {
  auto* L = new QLabel(QString::fromLatin1(Jmeno), Rodic);
  L->setObjectName(QString::fromLatin1(Jmeno));
  L->setGeometry(x, y, w, h);
  L->hide();
  return L;
}

QProgressBar* Ukazatel(QWidget* Rodic, const char* Jmeno, int x, int y) {
  auto* G = new QProgressBar(Rodic);
  G->setObjectName(QString::fromLatin1(Jmeno));
  G->setGeometry(x, y, 100, 20);
  G->setRange(0, 0);
  G->setValue(0);
  G->hide();
  return G;
}

void Ukazat_Text(const std::string& Text) {
  SQLOkno->Panel1->setText(Qt_Text(Text));
  if (SQLOkno->isHidden()) SQLOkno->show();
  SQLOkno->repaint();
}

// The window goes and the windows it disabled come back.
void Zrusit_Okno() {
  if (SQLOkno == nullptr) return;
  for (const QPointer<QWidget>& Okno : SQLOkno->Zakazana_Okna)
    if (!Okno.isNull()) Okno->setEnabled(true);
  delete SQLOkno;
  SQLOkno = nullptr;
}

}  // namespace

TSQLOkno::TSQLOkno() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SQLOkno"));
  setWindowTitle(QStringLiteral("SQL"));
  QFont Pismo(QStringLiteral("MS Sans Serif"));
  Pismo.setPixelSize(11);
  setFont(Pismo);
  setBackgroundRole(QPalette::Button);  // the colour of button faces
  setAutoFillBackground(true);
  resize(292, 73);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(3);
  Panel1->setCursor(Qt::BusyCursor);
  Panel1->setAutoFillBackground(true);
  Panel1->setGeometry(rect());

  Label1 = Popisek(Panel1, "Label1", 16, 8, 32, 13);
  Label2 = Popisek(Panel1, "Label2", 16, 40, 32, 13);
  Label0 = Popisek(Panel1, "Label0", 240, 8, 39, 13);
  QFont Tucne = Label0->font();
  Tucne.setBold(true);
  Label0->setFont(Tucne);
  Gauge1 = Ukazatel(Panel1, "Gauge1", 56, 8);
  Gauge2 = Ukazatel(Panel1, "Gauge2", 56, 40);

  BitBtn_Storno = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("&Storno"), Panel1);
  BitBtn_Storno->setObjectName(QStringLiteral("BitBtn_Storno"));
  BitBtn_Storno->setGeometry(195, 32, 75, 25);
  BitBtn_Storno->setLayoutDirection(Qt::LeftToRight);
  BitBtn_Storno->setToolTip(QString());
  BitBtn_Storno->hide();
  connect(BitBtn_Storno, &QPushButton::clicked, this, &TSQLOkno::BitBtn_StornoClick);

  // In the middle of the screen.
  if (QScreen* Obrazovka = QGuiApplication::primaryScreen())
    move(Obrazovka->availableGeometry().center() - rect().center());

  FormCreate();
}

void TSQLOkno::resizeEvent(QResizeEvent* Udalost) {
  QWidget::resizeEvent(Udalost);
  Panel1->setGeometry(rect());  // the panel fills the window
}

void TSQLOkno::FormCreate() {
  QPalette Paleta = Panel1->palette();
  const QColor Barva = palette().color(QPalette::Button);
  Paleta.setColor(QPalette::Window,
                  QColor(SQL_Ztmavit(Barva.red()), SQL_Ztmavit(Barva.green()), SQL_Ztmavit(Barva.blue())));
  Panel1->setPalette(Paleta);
  Storno = false;
  Label0->setText(QString());
  Label1->setText(QString());
  Label2->setText(QString());
}

void TSQLOkno::BitBtn_StornoClick() {
  if (SQL_Zprava(CZ("Chcete opravdu operaci přerušit ?"), 0) == 6) Storno = true;
}

int SQL_Ztmavit(int Slozka) {
  // A tenth of the component, rounded to the nearest integer and halves to the even one.
  int Desetina = Slozka / 10;
  const int Zbytek = Slozka % 10;
  if (Zbytek > 5 || (Zbytek == 5 && Desetina % 2 == 1)) ++Desetina;
  return Slozka - Desetina;
}

TKurzor SQL_Kurzor_Nastavit(TSQL& SQL) {
  const TKurzor Puvodni = Kurzor_Obrazovky();
  if (SQL.Menit_Kurzor && Puvodni != Qt::BusyCursor) Nastavit_Kurzor_Obrazovky(Qt::BusyCursor);
  return Puvodni;
}

void SQL_Kurzor_Obnovit(TSQL& SQL, TKurzor Kurzor) {
  if (SQL.Menit_Kurzor) Nastavit_Kurzor_Obrazovky(Kurzor);
}

void SQL_Zpracovat_Zpravy() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void SQL_Stav_Zobrazit(TSQL& SQL, const std::string& Text) {
  if (!SQL.Zobrazovat_Okno) return;
  try {
    // Widgets need the widget application; without it there is no window to show.
    if (!Je_Widgets()) {
      SQL.Zobrazovat_Okno = false;
      return;
    }
    if (SQL.Hloubka_Stavu <= 0 && SQLOkno == nullptr) {
      SQLOkno = new TSQLOkno();
      // The program's other windows wait until the work is done.
      for (QWidget* Okno : QApplication::topLevelWidgets()) {
        if (Okno == SQLOkno || !Okno->isVisible() || !Okno->isEnabled()) continue;
        Okno->setEnabled(false);
        SQLOkno->Zakazana_Okna.emplace_back(Okno);
      }
    }
    if (SQLOkno != nullptr) Ukazat_Text(Text);
    SQL.Hloubka_Stavu = std::max(SQL.Hloubka_Stavu, 0) + 1;
    if (SQLOkno != nullptr && SQL.Hloubka_Stavu <= kMax_Textu) SQLOkno->Texty[SQL.Hloubka_Stavu] = Text;
  } catch (...) {
    SQL.Zobrazovat_Okno = false;
  }
}

void SQL_Stav_Skryt(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return;
  try {
    SQL.Hloubka_Stavu -= 1;
    if (SQL.Hloubka_Stavu > 0) {
      // Back above the kept depth the deepest kept text is shown.
      if (SQLOkno != nullptr) Ukazat_Text(SQLOkno->Texty[std::min(SQL.Hloubka_Stavu, kMax_Textu)]);
    } else {
      SQL.Hloubka_Stavu = 0;
      Zrusit_Okno();
    }
  } catch (...) {
  }
}

void SQL_Stav_Prepsat(TSQL& SQL, const std::string& Text) {
  if (!SQL.Zobrazovat_Okno || SQLOkno == nullptr) return;
  Ukazat_Text(Text);
}

void SQL_Storno_Zobrazit(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno || SQL.Hloubka_Stavu == 0 || SQLOkno == nullptr) return;
  TSQLOkno& Okno = *SQLOkno;
  Okno.resize(Okno.width(), 120);
  Okno.Panel1->setGeometry(Okno.rect());
  Okno.BitBtn_Storno->show();
  Okno.BitBtn_Storno->move(Okno.BitBtn_Storno->x(),
                           Okno.Panel1->height() - Okno.BitBtn_Storno->height() - 15);
  Okno.repaint();

  const QRect Tlacitko(Okno.BitBtn_Storno->mapToGlobal(QPoint(0, 0)), Okno.BitBtn_Storno->size());
  const QPoint Mys = QCursor::pos();
  const bool Nad_Tlacitkem = Mys.x() > Tlacitko.left() && Mys.x() < Tlacitko.left() + Tlacitko.width() &&
                             Mys.y() > Tlacitko.top() && Mys.y() < Tlacitko.top() + Tlacitko.height();
  if (Nad_Tlacitkem) {
    // The arrow over the button, and a click waiting there is handled now.
    Nastavit_Kurzor_Obrazovky(Qt::ArrowCursor);
    SQL_Zpracovat_Zpravy();
  } else {
    Nastavit_Kurzor_Obrazovky(Qt::BusyCursor);
  }
}

bool SQL_Storno_Pozadovano(const TSQL& SQL) {
  return SQL.Zobrazovat_Okno && SQLOkno != nullptr && SQLOkno->Storno;
}

void SQL_Storno_Zrusit(TSQL& SQL) {
  if (SQL.Zobrazovat_Okno && SQLOkno != nullptr) SQLOkno->Storno = false;
}

int SQL_Zprava(const std::string& Text, int Druh) {
  if (!Je_Widgets()) return 0;
  QMessageBox Dialog(QMessageBox::Warning, QString(), Qt_Text(Text),
                     QMessageBox::Yes | QMessageBox::No);
  static const char* const kTitulky[] = {"Varování", "Chyba", "Informace", "Potvrzení", ""};
  if (Druh >= 0 && Druh <= 4) Dialog.setWindowTitle(QString::fromUtf8(kTitulky[Druh]));
  // Czech captions for the standard buttons.
  static const std::pair<QMessageBox::StandardButton, const char*> kPopisky[] = {
      {QMessageBox::Yes, "&Ano"},           {QMessageBox::No, "&Ne"},
      {QMessageBox::Ok, "&OK"},             {QMessageBox::Cancel, "&Storno"},
      {QMessageBox::Abort, "Př&erušit"},    {QMessageBox::Retry, "O&pakovat"},
      {QMessageBox::Ignore, "&Ignorovat"},  {QMessageBox::NoToAll, "&Ne pro všecny"},
      {QMessageBox::YesToAll, "&Ano pro všecny"}, {QMessageBox::Help, "&Nápověda"},
  };
  for (const auto& [Tlacitko, Popisek] : kPopisky)
    if (QAbstractButton* B = Dialog.button(Tlacitko)) B->setText(QString::fromUtf8(Popisek));
  Dialog.setEscapeButton(QMessageBox::No);
  const int Odpoved = Dialog.exec();
  return Odpoved == QMessageBox::Yes ? 6 : 7;
}
