// Trivasto_aktualizace.exe: runs the software update by hand, with the program's
// directory as the application directory, so an administrator can try an update
// server before the clients meet it.
//
//   Trivasto_aktualizace.exe test APLIKACE
//       the update check against the built-in sources of APLIKACE; prints the check's
//       result, then one line per file to update: name, server date, local date,
//       server size, separated by tabs; the check's update log goes to standard error.
//       The check keeps its records in a scratch copy of the settings, so the
//       application directory stays as it was. Exit code 0 whatever the result.
//   Trivasto_aktualizace.exe instalovat APLIKACE [SOUBOR...]
//       the installer of the start-up sequence with those required files.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platforma.h"
#include "platform/Soubory_Aktualizace.h"
#include "ui/Aplikace.h"
#include "update/Instalace_Software_Class.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

void Vypsat(const std::string& Radek_Cp1250) {
  const std::string t = Cp1250_Na_Utf8(Radek_Cp1250) + "\n";
  std::fwrite(t.data(), 1, t.size(), stdout);
}

int Pouziti() {
  std::fputs(
      "Pouziti:\n"
      "  Trivasto_aktualizace.exe test APLIKACE\n"
      "  Trivasto_aktualizace.exe instalovat APLIKACE [SOUBOR...]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Pouziti();
  const std::string prikaz = argv[1];
  if (!(prikaz == "test" && argc == 3) && prikaz != "instalovat") return Pouziti();
  // Without a display the tool's windows are drawn offscreen.
  TAplikace aplikace(argc, argv);
  const std::vector<std::string> argumenty = platforma::Argumenty_Programu(argc, argv);
  if (argumenty.size() != static_cast<size_t>(argc)) return Pouziti();
  const std::string jmeno = Utf8_Na_Cp1250(argumenty[2]);

  if (prikaz == "test" && argc == 3) {
    // The check writes its log, the local server list with the last source, and may
    // delete ftp.ini: all of that happens to copies in a scratch folder.
    const std::string zaznamy = platforma::Vytvorit_Soukromy_Adresar(Adresar_Temp());
    if (zaznamy.empty()) {
      std::fputs("Trivasto_aktualizace.exe: docasnou slozku nelze vytvorit\n", stderr);
      return 1;
    }
    for (const char* n : {"ftp.ini", "aktualizace.ini"}) {
      const std::string z = Adresar_Programu() + "/" + n;
      if (Soubor_Existuje(z)) platforma::Kopirovat_Soubor(z, zaznamy + "/" + n);
    }
    Nastavit_Adresar_Zaznamu(zaznamy);
    int vysledek = 0;
    T_Aktualizace_Software_Soubory soubory;
    std::string log;
    {
      T_Aktualizace_Software_Tesk_Ombrel aktualizace(false);
      vysledek = aktualizace.Test_Aktualizace(T_Aktualizace_Software_Tesk_Ombrel::Loginy(jmeno));
      soubory = aktualizace.Soubory;
      platforma::Precist_Soubor(aktualizace.Logovani->Nazev_Souboru_Logu(), log);
    }
    Nastavit_Adresar_Zaznamu("");
    T_Aktualizace_Software::Smazat_Adresar(zaznamy);
    const std::string log_utf8 = Cp1250_Na_Utf8(log);
    std::fwrite(log_utf8.data(), 1, log_utf8.size(), stderr);
    Vypsat(std::to_string(vysledek));
    for (const T_Aktualizace_Software_Soubor& s : soubory)
      Vypsat(s.Nazev + "\t" + s.Datum_Server + "\t" + s.Datum_Lokalni + "\t" +
             std::to_string(s.Velikost_Server));
    std::fflush(stdout);
    return 0;
  }
  std::vector<std::string> soubory;
  for (int i = 3; i < argc; ++i) soubory.push_back(Utf8_Na_Cp1250(argumenty[static_cast<size_t>(i)]));
  T_Instalace_Software_Tesk_Ombrel::Instalovat(soubory, jmeno);
  return 0;
}
