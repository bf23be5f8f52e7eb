#pragma once
// The installer: runs the update check and installation only when a required file is
// missing.

#include <string>
#include <vector>

#include "update/Aktualizace_Software_Class.h"

#include "ui/Obrazek.h"

class T_Instalator {
 public:
  // Required files: a bare name is a file of the application directory, a name with a
  // directory is taken as it stands. Returns at once when all exist (always for an
  // empty list); otherwise checks against the sources and installs what is newer. A
  // successful installation ends the program after starting the finishing program.
  static void Instalovat(const std::vector<std::string>& Soubory, const T_FTP_Loginy& Zdroje,
                         const TObrazek* Obrazek, TOznameni Pri_Startu, TOznameni Pred_Spustenim);
};
