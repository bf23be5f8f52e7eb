/*
 * Shows the installer's picture in a frameless Qt window whose single label fills it. Everything
 * happens in the constructor, and destroying the object closes the window.
 */
#include "update/Okno_Obrazku.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace {

class TOkno_Obrazku_Qt : public TOkno_Obrazku {
 public:
  TOkno_Obrazku_Qt(const TObrazek& Obrazek, const std::string& Titulek, const TObdelnik& Misto)
      : Okno_(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    Okno_.setWindowTitle(QString::fromStdString(Titulek));
    Okno_.setGeometry(Misto.X, Misto.Y, Misto.Sirka, Misto.Vyska);
    // This QImage only wraps the caller's pixels, 4 bytes each with no padding between rows. The
    // pixmap made from it below holds its own copy, so the picture need not outlive the
    // constructor.
    const QImage Obraz(reinterpret_cast<const uchar*>(Obrazek.Body.data()), Obrazek.Sirka,
                       Obrazek.Vyska, Obrazek.Sirka * 4, QImage::Format_ARGB32);
    // The window is the label's parent and deletes it.
    auto* Popisek = new QLabel(&Okno_);
    Popisek->setGeometry(0, 0, Misto.Sirka, Misto.Vyska);
    Popisek->setPixmap(QPixmap::fromImage(Obraz));
    Okno_.show();
    // Draws immediately, and only works after show, since a hidden widget is not repainted.
    Okno_.repaint();
  }

 private:
  QWidget Okno_;
};

}  // namespace

std::unique_ptr<TOkno_Obrazku> Nakreslit_Obrazek(const TObrazek& Obrazek, const std::string& Titulek,
                                                 const TObdelnik& Misto) {
  return std::make_unique<TOkno_Obrazku_Qt>(Obrazek, Titulek, Misto);
}
