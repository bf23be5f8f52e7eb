#pragma once
// The SQL progress window drawn by Qt.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include "sql/SQL_Okno.h"
#include "ui/Okno_Qt.h"

class TSQLOkno_Qt : public TOkno_Qt<TSQLOkno_Kresba> {
 public:
  explicit TSQLOkno_Qt(TSQLOkno& Okno);

  void Ukazat_Text(const std::string& Text) override;
  void Ukazat_Storno(int Vyska, int Tlacitko_Nahore) override;
  TObdelnik Tlacitko_Storno() const override;

  QLabel* Panel1;  // its text is the status text
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label0;
  QProgressBar* Gauge1;
  QProgressBar* Gauge2;
  QPushButton* BitBtn_Storno;

 protected:
  void resizeEvent(QResizeEvent* Udalost) override;

 private:
  void FormCreate();
};
