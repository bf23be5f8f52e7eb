/*
 * Declares the Qt widget behind the progress window, which is both a QWidget and the drawing
 * interface T_FTP_Form calls.
 */
#pragma once
// The FTP progress window drawn by Qt.

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "update/FTP_Okno.h"

class T_FTP_Form_Qt : public QWidget, public T_FTP_Form_Kresba {
 public:
  T_FTP_Form_Qt();

  int Nastavit_Text(const std::string& Text) override;
  void Nastavit_Ukazatel(bool Videt, int Maximum, int Hodnota) override;
  void Ukazat(bool Videt) override;

  // Owned through Qt's parent chain: the frame belongs to this widget, the label and gauge to the
  // frame.
  QFrame* Panel;
  QLabel* Lbl;
  QProgressBar* Gauge;
};
