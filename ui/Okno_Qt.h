#pragma once
// A window drawn by Qt that is a TOkno (Rozhrani derives from TOkno).

#include <string>

#include <QWidget>

#include "ui/Okno.h"
#include "util/Text.h"

template <class Rozhrani>
class TOkno_Qt : public QWidget, public Rozhrani {
 public:
  explicit TOkno_Qt(Qt::WindowFlags Priznaky) : QWidget(nullptr, Priznaky) {}

  std::string Titulek() const override { return Utf8_Na_Cp1250(windowTitle().toStdString()); }
  void Nastavit_Titulek(const std::string& T) override {
    setWindowTitle(QString::fromUtf8(Cp1250_Na_Utf8(T)));
  }
  TBod Pozice() const override {
    // A minimised or maximised window: where it stands when shown normally.
    if ((isMinimized() || isMaximized()) && normalGeometry().isValid()) {
      const QRect n = normalGeometry();
      const QRect ramec = frameGeometry(), klient = geometry();
      return {n.x() - (klient.x() - ramec.x()), n.y() - (klient.y() - ramec.y())};
    }
    return {x(), y()};
  }
  void Presunout(int X, int Y) override { move(X, Y); }
  TObdelnik Ramec() const override {
    const QRect r = frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  bool Je_Videt() const override { return isVisible(); }
  void Zobrazit() override { show(); }
  void Skryt() override { hide(); }
  void Prekreslit() override { repaint(); }
};
