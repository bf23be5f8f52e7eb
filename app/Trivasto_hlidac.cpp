// Program entry: the application object, the main window, the message loop.

#include <string>
#include <vector>

#include "app/Trivasto_hlidac_f.h"
#include "config/IniSoubor.h"
#include "platform/Limity.h"
#include "platform/Platforma.h"
#include "sql/mysql.h"
#include "ui/Aplikace.h"

int main(int argc, char* argv[]) {
  // Standard streams that are closed get /dev/null before anything is opened, so no
  // file of the program takes their numbers.
  platforma::Pripravit_Standardni_Proudy();
  // The command line is the program's own. The window system gets only the program's
  // name, so a job name such as "-style" is never taken for one of its options.
  const std::vector<std::string> Argumenty = platforma::Argumenty_Programu(argc, argv);
  std::vector<std::string> Parametry(Argumenty.begin() + (Argumenty.empty() ? 0 : 1), Argumenty.end());
  // A log that reaches the file-size limit loses its lines; the watch goes on.
  platforma::Zapis_Nad_Limit_Bez_Signalu();
  int Argc_Oken = 1;
  TAplikace Program(Argc_Oken, argv);

  Program_Je_Hlidac = true;
  MySQL_Usporne_TLS = true;
  // The client library is bound before any window exists; a missing one shows only
  // when the control database is opened.
  MySQL_Nacist("");
  int Vysledek = 0;
  {
    TForm1 Form1(std::move(Parametry));
    Form1.FormCreate();
    Form1.Okno->Zobrazit();
    Vysledek = Program.Smycka();
    if (Vysledek == 0) Vysledek = Form1.Kod_Konce;
  }
  MySQL_Uvolnit();
  return Vysledek;
}
