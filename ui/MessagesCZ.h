#pragma once
// The Czech message box: Czech title and button captions, the platform's standard
// icons and glyphs, and an optional waiting time after which it closes itself with a
// result chosen by the caller, so that a program running unattended is never held up.
// Every box also writes its title and text (UTF-8) to standard error, so a person who
// started the program from a shell, or a server without a display, sees the message.

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// Message kinds (argument Druh); 4 and above: no title, no icon.
inline constexpr uint8_t Zprava_Varovani = 0;
inline constexpr uint8_t Zprava_Chyba = 1;
inline constexpr uint8_t Zprava_Informace = 2;
inline constexpr uint8_t Zprava_Potvrzeni = 3;

// Button set (argument Tlacitka): one bit per button. Bits 8, 9 and above 10 show nothing.
inline constexpr uint16_t Tlacitko_Ano = 1u << 0;
inline constexpr uint16_t Tlacitko_Ne = 1u << 1;
inline constexpr uint16_t Tlacitko_OK = 1u << 2;
inline constexpr uint16_t Tlacitko_Storno = 1u << 3;
inline constexpr uint16_t Tlacitko_Prerusit = 1u << 4;
inline constexpr uint16_t Tlacitko_Opakovat = 1u << 5;
inline constexpr uint16_t Tlacitko_Ignorovat = 1u << 6;
inline constexpr uint16_t Tlacitko_Vsechny = 1u << 7;
inline constexpr uint16_t Tlacitko_Napoveda = 1u << 10;

// Results (the dialog's modal result).
inline constexpr int32_t Vysledek_Zadny = 0;
inline constexpr int32_t Vysledek_OK = 1;
inline constexpr int32_t Vysledek_Storno = 2;  // also the close box
inline constexpr int32_t Vysledek_Prerusit = 3;
inline constexpr int32_t Vysledek_Opakovat = 4;
inline constexpr int32_t Vysledek_Ignorovat = 5;
inline constexpr int32_t Vysledek_Ano = 6;
inline constexpr int32_t Vysledek_Ne = 7;
inline constexpr int32_t Vysledek_Vsechny = 8;

// Shows Text (cp1250) modally and returns the button's result, Vysledek_Po_Cekani when
// Cekani_Sekund (> 0) ran out first, or 2 when the window was closed by its close box.
int32_t MessageDlgCZ(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                     int32_t Vysledek_Po_Cekani, int32_t Cekani_Sekund, int32_t Napoveda);

// Writes Text (cp1250) as one line to standard error. It never waits for the reader: a
// line the reader has no room for is dropped, and a reader that has gone away ends
// nothing, so a pipe nobody reads never holds the program up.
void Zrcadlit_Na_Chybovy_Vystup(const std::string& Text);

// Help context of the dialog opened last.
extern int32_t Napoveda_Kontext;

// The dialog itself. Pripravit lays it out for one message (everything MessageDlgCZ does
// before it shows the box), so the layout can also be looked at without a modal loop.
class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMessageForm(QWidget* Rodic = nullptr);

  void Pripravit(const std::string& Text, uint8_t Druh, uint16_t Tlacitka,
                 int32_t Vysledek_Po_Cekani_, int32_t Cekani_Sekund);

  void reject() override;  // the close box and the system menu: result 2

  static constexpr int Pocet_Tlacitek = 9;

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
  std::array<bool, Pocet_Tlacitek> Storno_{};  // buttons that Esc presses
};
