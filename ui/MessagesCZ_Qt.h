#pragma once
// The Czech message box drawn by Qt: Qt's standard icons and glyphs.

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

#include "ui/MessagesCZ.h"

class QLabel;
class QPushButton;
class QTimer;

// The dialog itself. Pripravit lays it out for one message (everything MessageDlgCZ does
// before it shows the box), so the layout can also be looked at without a modal loop.
class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* Rodic = nullptr);

  void Pripravit(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                 int32_t Vysledek_Po_Cekani_, int32_t Cekani_Sekund);

  void reject() override;  // the close box and the system menu: result 2

  static constexpr int Pocet_Tlacitek = Pocet_Tlacitek_Zpravy;

  std::array<QLabel*, 4> Obrazky{};  // Image1..Image4: information, error, warning, question
  QLabel* Label1 = nullptr;
  std::array<QPushButton*, Pocet_Tlacitek> Tlacitka{};  // BitBtn1..BitBtn9 in table order
  QTimer* Timer_Cekani = nullptr;
  int32_t Vysledek_Po_Cekani = 0;

 protected:
  void keyPressEvent(QKeyEvent* Udalost) override;

 private slots:
  void Timer_CekaniTimer();
  void BitBtn9Click();

 private:
  int Esc_ = -1;  // the button Esc presses
};
