#pragma once
// The entry into the software update with the built-in list of update sources. The
// sources' hosts, users and encoded passwords are settings of section "Aktualizace"
// of Trivasto.ini in the program's directory.

#include <string>
#include <vector>

#include "update/Aktualizace_Instalace_Software_Implementace_Class.h"
#include "update/Aktualizace_Software_Class.h"

class T_Aktualizace_Software_Tesk_Ombrel : public T_Aktualizace_Software {
 public:
  using T_Aktualizace_Software::T_Aktualizace_Software;

  static T_FTP_Loginy Loginy(const std::string& Aplikace);         // all three sources
  static T_FTP_Loginy Loginy_Tesk(const std::string& Aplikace);    // first source: host, then IPv4
  static T_FTP_Loginy Loginy_Ombrel(const std::string& Aplikace);  // second source
};

class T_Instalace_Software_Tesk_Ombrel : public T_Instalator {
 public:
  // The start-up sequence calls this with an empty list, which returns at once.
  static TVysledek_Instalace Instalovat(const std::vector<std::string>& Soubory, const std::string& Aplikace,
                         const TObrazek* Obrazek = nullptr, TOznameni Pri_Startu = {},
                         TOznameni Pred_Spustenim = {});
};
