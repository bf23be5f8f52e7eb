#pragma once
// The progress window of an SQL session: status texts that nest, the program's other
// windows disabled while it exists, and a cancel button guarded by a Yes/No question.
// Everything here does nothing while the session's Zobrazovat_Okno is false.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

struct TSQL;

// Small borderless window in the middle of the screen; one at a time (SQLOkno).
class TSQLOkno : public QWidget {
 public:
  TSQLOkno();

  void BitBtn_StornoClick();

  QLabel* Panel1;  // its text is the status text
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label0;
  QProgressBar* Gauge1;
  QProgressBar* Gauge2;
  QPushButton* BitBtn_Storno;

  bool Storno = false;                 // the user confirmed the cancellation
  std::array<std::string, 101> Texty;  // status texts, position n for depth n (1 to 100)
  std::vector<QPointer<QWidget>> Zakazana_Okna;  // windows disabled by this window

 protected:
  void resizeEvent(QResizeEvent* Udalost) override;

 private:
  void FormCreate();
};

extern TSQLOkno* SQLOkno;  // the window while it exists

// Pushes a status text and shows it (the first one creates the window). A window that
// cannot be shown switches the display off for this session; the work goes on.
void SQL_Stav_Zobrazit(TSQL& SQL, const std::string& Text);
// Removes the top status text; the last one destroys the window.
void SQL_Stav_Skryt(TSQL& SQL);
// Makes the window taller and shows the cancel button.
void SQL_Storno_Zobrazit(TSQL& SQL);
// Replaces the text on show without pushing a new one.
void SQL_Stav_Prepsat(TSQL& SQL, const std::string& Text);
// True when the user confirmed the cancellation in the window.
bool SQL_Storno_Pozadovano(const TSQL& SQL);
// Clears a confirmed cancellation.
void SQL_Storno_Zrusit(TSQL& SQL);

// Modal Yes/No question with Czech captions. Druh 0 to 4 picks the title ("Varování",
// "Chyba", "Informace", "Potvrzení", none). Gives 6 for Yes, 7 for No.
int SQL_Zprava(const std::string& Text, int Druh);

// A colour component darkened by a tenth (rounded half to even), as the panel is.
int SQL_Ztmavit(int Slozka);

// Processes pending window messages (nothing without an application object).
void SQL_Zpracovat_Zpravy();
