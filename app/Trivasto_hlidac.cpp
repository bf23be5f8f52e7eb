// Program entry: the application object, the main window, the message loop.

#include <string>
#include <vector>

#include <QApplication>

#include "app/Trivasto_hlidac_f.h"
#include "platform/Limity.h"
#include "platform/Platforma.h"
#include "sql/mysql.h"

namespace {

// A display that accepts the connection and never answers would hold the toolkit for
// ever inside its first request; one that does not answer by then counts as none.
constexpr int kLimit_Displeje_ms = 5000;

// Qt's own warnings take the same way as the program's lines on standard error, so a
// pipe nobody reads holds up neither. A fatal message still ends the program after it.
void Zprava_Qt(QtMsgType Druh, const QMessageLogContext& Kontext, const QString& Text) {
  platforma::Zapsat_Chybovy_Vystup(qFormatLogMessage(Druh, Kontext, Text).toStdString() + '\n');
}

}  // namespace

int main(int argc, char* argv[]) {
  platforma::Pripravit_Standardni_Proudy();
  qInstallMessageHandler(Zprava_Qt);
  // The command line is the program's own. Qt gets only the program's name, so a job
  // name such as "-style" is never taken for one of Qt's options.
  std::vector<std::string> Parametry(argv + 1, argv + argc);
  // A log that reaches the file-size limit loses its lines; the watch goes on.
  platforma::Zapis_Nad_Limit_Bez_Signalu();
  int Qt_Argc = 1;

  // Without a display the program runs on the offscreen platform by itself; with one,
  // on X11, falling back to offscreen when the display does not answer. A display that
  // stays silent is dropped for the whole process, so nothing else waits on it either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const bool Displej =
        !qEnvironmentVariableIsEmpty("DISPLAY") && platforma::Displej_Odpovida(kLimit_Displeje_ms);
    if (!Displej) qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", Displej ? "xcb;offscreen" : "offscreen");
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
