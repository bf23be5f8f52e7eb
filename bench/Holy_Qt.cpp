// The yardstick of the watchdog's memory: a bare Qt 6 program that shows one window with
// one line of bold text (plain text in a bold font) and waits, nothing else. Runs until it
// is ended.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication Aplikace(argc, argv);
  QLabel Okno(QStringLiteral("Trivasto"));
  Okno.setTextFormat(Qt::PlainText);
  QFont Pismo = Okno.font();
  Pismo.setBold(true);
  Okno.setFont(Pismo);
  Okno.show();
  return Aplikace.exec();
}
