#pragma once
// The watchdog's main window: a small strip with one centred status line, and the two
// timers that drive the watch of one backup job (the activity check and the end).

#include <cstdint>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

class QLabel;

// A window timer carrying an integer mark of its user.
class TCasovac : public QTimer {
 public:
  using QTimer::QTimer;
  int Tag = 0;
};

// false for a job that runs on this computer, true for a job found as a remote one;
// it chooses the status colour and what the activity check does on inactivity.
extern bool Vzdalena_Zaloha;

// The job name from the command-line arguments (UTF-8, without the program's name).
// 0: Nazev_Zalohy is the one parameter in cp1250, upper-cased; 1: no usable parameter
// (none, an empty one, one that is no exact UTF-8 text of cp1250 characters, or one
// holding '/', '\', ':' or a control character, which cannot be part of the log files'
// names); 2: more than one parameter.
int Nazev_Z_Parametru(const std::vector<std::string>& Parametry, std::string& Nazev_Zalohy);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The window as laid out at design time; FormCreate follows right after it.
  explicit TForm1(std::vector<std::string> Parametry);
  ~TForm1() override;

  // Checks the command line (a wrong one ends the process after its message) and runs
  // the start-up sequence.
  void FormCreate();
  void Zobraz_Stav(bool Cervena, const std::string& Text);
  // Ends process PID when it runs Program (e.g. "TRIVASTO.EXE"); a failure is logged and
  // shown in red. True when it was ended.
  bool TerminateProcessByID(int32_t PID, const std::string& Program);

  QLabel* Label_Status = nullptr;
  TCasovac* Timer_Konec = nullptr;
  TCasovac* Timer_Aktivity = nullptr;  // Tag: 1 while an activity check runs

  bool Prvni_Aktivace = false;  // the job lookup has yet to run
  std::string Nazev_Zalohy;     // the job name, upper-cased (cp1250)

 protected:
  bool event(QEvent* Udalost) override;
  void showEvent(QShowEvent* Udalost) override;
  void closeEvent(QCloseEvent* Udalost) override;

 public slots:
  void FormActivate();
  void FormClose();
  void Timer_KonecTimer();
  void Timer_AktivityTimer();
  void Nacti_Zalohu();

 private:
  void Obslouzit_Instanci(const std::string& Trida, const std::string& Titulek);

  std::vector<std::string> Parametry_;  // UTF-8, as the program got them
  bool Zobrazeno_ = false;              // shown at least once
};
