/*
 * Draws the form's window with Qt and passes its activation, first show and closing back to the
 * form's handlers.
 */
#pragma once
// The main window drawn by Qt.

#include <QLabel>
#include "app/Trivasto_hlidac_f.h"
#include "ui/Okno_Qt.h"

class TForm1_Qt : public TOkno_Qt<TForm1_Okno> {
 public:
  explicit TForm1_Qt(TForm1_Udalosti& Form);

  void Nastavit_Barvu(const TBarva& Barva) override;
  int Nastavit_Stav(const std::string& Text) override;
  void Umistit_Stav(int X, int Y) override;
  bool Je_Minimalizovano() const override;
  void Do_Popredi() override;
  void Zavrit() override;

  QLabel* Label_Status = nullptr;

 protected:
  bool event(QEvent* Udalost) override;
  void showEvent(QShowEvent* Udalost) override;
  void closeEvent(QCloseEvent* Udalost) override;

 private:
  // Held by reference, so the form must outlive this window.
  TForm1_Udalosti& Form_;
  bool Zobrazeno_ = false;  // shown at least once
};
