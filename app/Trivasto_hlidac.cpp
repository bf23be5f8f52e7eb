// Program entry: the application object, the main window, the message loop.

#include <string>
#include <vector>

#include <QApplication>

#include "app/Trivasto_hlidac_f.h"
#include "platform/Limity.h"
#include "sql/mysql.h"

int main(int argc, char* argv[]) {
  // The command line is the program's own. Qt gets only the program's name, so a job
  // name such as "-style" is never taken for one of Qt's options.
  std::vector<std::string> Parametry(argv + 1, argv + argc);
  // A log that reaches the file-size limit loses its lines; the watch goes on.
  platforma::Zapis_Nad_Limit_Bez_Signalu();
  int Qt_Argc = 1;

  // Without a display the program runs on the offscreen platform by itself; with one,
  // on X11, falling back to offscreen when the display does not answer.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM",
            qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb;offscreen");
  }
  QApplication Program(Qt_Argc, argv);

  // The client library is bound before any window exists; a missing one shows only
  // when the control database is opened.
  MySQL_Nacist("");
  int Vysledek = 0;
  {
    TForm1 Form1(std::move(Parametry));
    Form1.FormCreate();
    Form1.show();
    Vysledek = Program.exec();
  }
  MySQL_Uvolnit();
  return Vysledek;
}
