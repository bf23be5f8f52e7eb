// System directories, the Windows version and program start by command line on Linux.

#include "platform/Platforma.h"
#include "util/Rutiny.h"

namespace platforma {

std::vector<std::string> Argumenty_Programu(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string Adresar_Systemu() { return "/etc"; }

std::string Adresar_Docasnych_Souboru() {
  std::string tmp = Promenna_Prostredi("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  return Odstranit_Koncova_Lomitka(tmp);
}

bool Zjistit_Verzi_Windows(TVerze_Windows&) { return false; }  // no Windows version here

bool Hodnota_Registru(const std::string&, const std::string&, std::string&, bool*) { return false; }

std::string Rozvinout_Promenne(const std::string& Text) { return Text; }

// Services are systemd's units here, started through systemctl by their callers.
int Spustit_Sluzbu(const std::string&, std::string*) { return 1; }

int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit, std::string* Duvod, const std::string& Slozka) {
  // A started program opens its own windows on the display it finds, or runs without one.
  (void)Zobrazit;
  // The first element of the command line is the program itself, so the arguments are
  // the program path and the split parameters.
  TPoleString argumenty = Rozdelit_Prikazovy_Radek(Parametry);
  argumenty.insert(argumenty.begin(), Program);
  // A started program is independent of the one that started it, as on Windows.
  return Spustit_Proces(Program, argumenty, true, Duvod, Slozka);
}

}  // namespace platforma
