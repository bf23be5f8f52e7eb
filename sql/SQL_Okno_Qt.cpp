/*
 * Draws the SQL progress window with Qt widgets and asks the Yes/No question in a message box.
 * TSQLOkno creates the drawing through Nakreslit_SQLOkno and owns it. Status texts come in through
 * Ukazat_Text, while a click on the cancel button goes back through the TSQLOkno reference, so
 * that object must outlive the widget.
 */
#include "sql/SQL_Okno_Qt.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QStyle>

#include "ui/MessagesCZ.h"
#include "util/Text.h"

namespace {

QString Qt_Text(const std::string& Cp1250) { return QString::fromUtf8(Cp1250_Na_Utf8(Cp1250)); }

// The label starts hidden with its own name as text, which FormCreate clears; Rodic owns it.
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
  // An equal minimum and maximum make Qt show a busy indicator instead of a percentage.
  G->setRange(0, 0);
  G->setValue(0);
  G->hide();
  return G;
}

}  // namespace

// Runs inside the TSQLOkno constructor, before Kresba is assigned, so the drawing may keep the
// reference but not use Kresba yet.
std::unique_ptr<TSQLOkno_Kresba> Nakreslit_SQLOkno(TSQLOkno& Okno) {
  return std::make_unique<TSQLOkno_Qt>(Okno);
}

TSQLOkno_Qt::TSQLOkno_Qt(TSQLOkno& Okno) : TOkno_Qt(Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SQLOkno"));
  setWindowTitle(QStringLiteral("SQL"));
  QFont Pismo(QStringLiteral("MS Sans Serif"));
  Pismo.setPixelSize(11);
  setFont(Pismo);
  setBackgroundRole(QPalette::Button);  // the colour of button faces
  setAutoFillBackground(true);
  // The widget is still hidden, so Qt holds the resize event back until it is shown; resizeEvent
  // needs Panel1, which is created below.
  resize(SQL_Okno_Sirka, SQL_Okno_Vyska);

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
  const TObdelnik& T = SQL_Tlacitko_Storno;
  BitBtn_Storno->setGeometry(T.X, T.Y, T.Sirka, T.Vyska);
  BitBtn_Storno->setLayoutDirection(Qt::LeftToRight);
  BitBtn_Storno->setToolTip(QString());
  BitBtn_Storno->hide();
  connect(BitBtn_Storno, &QPushButton::clicked, this, [&Okno] { Okno.BitBtn_StornoClick(); });

  // In the middle of the work area.
  const TObdelnik Misto = SQL_Misto_Okna(Pracovni_Plocha());
  // A work area of 1920 x 1080 at 0,0 puts the window at 814,503: 959 - 145 and 539 - 36.
  move(Misto.X, Misto.Y);

  FormCreate();
}

void TSQLOkno_Qt::resizeEvent(QResizeEvent* Udalost) {
  QWidget::resizeEvent(Udalost);
  Panel1->setGeometry(rect());  // the panel fills the window
}

void TSQLOkno_Qt::FormCreate() {
  QPalette Paleta = Panel1->palette();
  const QColor Barva = palette().color(QPalette::Button);
  Paleta.setColor(QPalette::Window,
                  QColor(SQL_Ztmavit(Barva.red()), SQL_Ztmavit(Barva.green()), SQL_Ztmavit(Barva.blue())));
  Panel1->setPalette(Paleta);
  Label0->setText(QString());
  Label1->setText(QString());
  Label2->setText(QString());
}

void TSQLOkno_Qt::Ukazat_Text(const std::string& Text) {
  Panel1->setText(Qt_Text(Text));
  if (isHidden()) show();
  // Painted immediately, because a statement running on this thread keeps the event loop from
  // doing it.
  repaint();
}

void TSQLOkno_Qt::Ukazat_Storno(int Vyska, int Tlacitko_Nahore) {
  resize(width(), Vyska);
  // While the window is hidden its resize event is still pending, so the panel is fitted here too.
  Panel1->setGeometry(rect());
  BitBtn_Storno->show();
  // Only the top edge changes: with height 120 the caller passes 120 - 25 - 15 = 80.
  BitBtn_Storno->move(BitBtn_Storno->x(), Tlacitko_Nahore);
  repaint();
}

// Screen coordinates, because SQL_Storno_Zobrazit compares them with the mouse position.
TObdelnik TSQLOkno_Qt::Tlacitko_Storno() const {
  const QPoint p = BitBtn_Storno->mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y(), BitBtn_Storno->width(), BitBtn_Storno->height()};
}

bool SQL_Otazka(const std::string& Text, int Druh) {
  QMessageBox Dialog(QMessageBox::Warning, QString(), Qt_Text(Text),
                     QMessageBox::Yes | QMessageBox::No);
  // Any other Druh leaves the title empty.
  if (Druh >= 0 && Druh <= 4)
    Dialog.setWindowTitle(QString::fromStdString(Titulek_Zpravy(static_cast<uint8_t>(Druh))));
  // Czech captions for the standard buttons.
  static const std::pair<QMessageBox::StandardButton, const char*> kPopisky[] = {
      {QMessageBox::Yes, "&Ano"},           {QMessageBox::No, "&Ne"},
      {QMessageBox::Ok, "&OK"},             {QMessageBox::Cancel, "&Storno"},
      {QMessageBox::Abort, "Př&erušit"},    {QMessageBox::Retry, "O&pakovat"},
      {QMessageBox::Ignore, "&Ignorovat"},  {QMessageBox::NoToAll, "&Ne pro všecny"},
      {QMessageBox::YesToAll, "&Ano pro všecny"}, {QMessageBox::Help, "&Nápověda"},
  };
  // Dialog.button gives null for a button the box does not have, so only Yes and No are renamed
  // here.
  for (const auto& [Tlacitko, Popisek] : kPopisky)
    if (QAbstractButton* B = Dialog.button(Tlacitko)) B->setText(QString::fromUtf8(Popisek));
  // Esc counts as No, so dismissing the question never confirms a cancellation.
  Dialog.setEscapeButton(QMessageBox::No);
  return Dialog.exec() == QMessageBox::Yes;
}
