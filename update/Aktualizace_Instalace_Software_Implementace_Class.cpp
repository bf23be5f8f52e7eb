#include "update/Aktualizace_Instalace_Software_Implementace_Class.h"

#include <memory>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// A bare name is a file of the application directory; a name with a directory part is
// taken where it says.
std::string Cesta_Pozadovaneho(const std::string& Soubor) {
  if (Soubor.find('/') == std::string::npos) return Adresar_Programu() + "/" + Soubor;
  return Soubor;
}

// The picture shown while the update works: borderless, on top, its lower edge on the
// screen's middle line.
std::unique_ptr<QWidget> Okno_Obrazku(const QImage& Obrazek) {
  auto okno = std::make_unique<QWidget>(
      nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  okno->setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(": instalace"));
  int x = 0, y = 0;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->geometry();
    x = r.x() + (r.width() - Obrazek.width()) / 2;
    y = r.y() + r.height() / 2 - Obrazek.height();
  }
  okno->setGeometry(x, y, Obrazek.width(), Obrazek.height());
  auto* obraz = new QLabel(okno.get());
  obraz->setGeometry(0, 0, Obrazek.width(), Obrazek.height());
  obraz->setPixmap(QPixmap::fromImage(Obrazek));
  okno->show();
  okno->repaint();
  return okno;
}

}  // namespace

void T_Instalator::Instalovat(const std::vector<std::string>& Soubory, const T_FTP_Loginy& Zdroje,
                              const QImage* Obrazek, TOznameni Pri_Startu,
                              TOznameni Pred_Spustenim) {
  bool chybi = false;
  for (const std::string& s : Soubory) {
    if (!Soubor_Existuje(Cesta_Pozadovaneho(s))) {
      chybi = true;
      break;
    }
  }
  if (!chybi) return;

  std::unique_ptr<QWidget> okno;
  const bool s_okny = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (Obrazek != nullptr && !Obrazek->isNull() && s_okny) okno = Okno_Obrazku(*Obrazek);
  {
    T_Aktualizace_Software aktualizace(true);
    // After a failed check the update list is empty and the installation returns at
    // once; a successful one ends the program.
    if (aktualizace.Test_Aktualizace(Zdroje) != 0)
      aktualizace.Aktualizuj(true, std::move(Pri_Startu), std::move(Pred_Spustenim));
  }
  if (okno) okno->close();
}
