#pragma once
// The installer: runs the update check and installation only when a required file is
// missing.

#include <string>
#include <vector>

#include "update/Aktualizace_Software_Class.h"

#include "ui/Obrazek.h"

// What an installer run came to: the check's result (0 also when nothing had to be
// checked), the installation's (0 when none ran) and whether a failed installation could
// not put everything back.
struct TVysledek_Instalace {
  int Test = 0;
  int Aktualizace = 0;
  bool Navrat_Selhal = false;
};

class T_Instalator {
 public:
  // Required files: a bare name is a file of the application directory, a name with a
  // directory is taken as it stands. Returns at once when all exist (always for an
  // empty list); otherwise checks against the sources the server list of Aplikace and
  // installs what is newer. A successful installation ends the program after starting
  // the finishing program.
  static TVysledek_Instalace Instalovat(const std::vector<std::string>& Soubory, const T_FTP_Loginy& Zdroje,
                                        const std::string& Aplikace, const TObrazek* Obrazek,
                                        TOznameni Pri_Startu, TOznameni Pred_Spustenim);
};
