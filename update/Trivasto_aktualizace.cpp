// Trivasto_aktualizace.exe: runs the software update by hand, with the program's
// directory as the application directory, so an administrator can try an update
// server before the clients meet it.
//
//   Trivasto_aktualizace.exe test APLIKACE
//       the update check against the built-in sources of APLIKACE; prints the check's
//       result, then one line per file to update: name, server date, local date,
//       server size, separated by tabs; the check's update log goes to standard error.
//       The check keeps its records in a scratch copy of the settings, so the
//       application directory stays as it was.
//   Trivasto_aktualizace.exe instalovat APLIKACE [SOUBOR...]
//       the installer of the start-up sequence with those required files.
//   Both give each outcome its exit code: 0 nothing newer or nothing to do (or the
//   update installed and its finishing program started); 1 newer files found (test);
//   2 wrong arguments; 3 failed, nothing changed (no source, a server or download
//   failure, a missing library); 4 refused: the server list or a file failed its
//   check; 5 the installation failed and could not put everything back (the log names
//   the backup); 6 installed, but the finishing program could not be started.
//   Trivasto_aktualizace.exe publikovat SLOZKA KLIC APLIKACE
//       writes the server list of the files in SLOZKA (dates, sizes and SHA-256) and
//       signs the list for the application APLIKACE and every file with the minisign
//       secret key KLIC; a key with a password reads it from the first line of standard
//       input. Prints one line per file (name, date); exit code 0, 1 on failure (the
//       reason on standard error).
//   Trivasto_aktualizace.exe registrovat-udalosti [PROGRAM]
//       registers the watchdog's event source in the Windows event log, with the
//       message table of PROGRAM (Trivasto_hlidac.exe in this program's folder when not
//       given). Needs an administrator; run again after the folder moves. Nothing to do
//       on Linux. Exit code 0, 1 on failure (the reason on standard error).
//   Trivasto_aktualizace.exe stav
//       one line per watchdog of this program folder running now: its job, process id,
//       state, the run's last activity and idle seconds, the limit, the run's process ids
//       and the time of its last check, read from the JOB_stav.prom files the watchdogs
//       write into their log folders; a file whose watchdog no longer runs is passed by.
//       No watchdog running: one line saying so. Exit code 0.
//   Trivasto_aktualizace.exe kontrola JOB
//       a dry run of one check for JOB with this folder's settings: the job and its newest
//       run, the idle time and the limit, for each process the record names whether it is
//       the run's and why, and what the watchdog would do now (nothing, end these
//       processes and start the backup again, only watch a remote job, refuse because a
//       backup of the job lives), asked of the very code the watchdog decides with. It
//       ends, starts and writes nothing. Exit code 0 when it could judge, 1 when the
//       database or the job could not be read.
//   Trivasto_aktualizace.exe zkouska-udalosti
//       tries the watchdog's alert path: writes the information event 1000 ("zkouška
//       upozornění") to the system's log and runs the Příkaz při události of this
//       folder's Trivasto.ini once with event 1000 and sample fields, waits for it (at
//       most its 60 s) and says what happened. Exit code 0 when the command ran and
//       exited with 0; 1 otherwise (no command set, it could not start, its exit code).
//   Trivasto_aktualizace.exe heslo
//       reads the database password from the first line of standard input (not shown
//       when typed) and writes Trivasto.dat in this program's folder. Exit code 0, 1 on
//       failure (the reason on standard error; an old file then stays).

#include <cstdio>
#include <string>
#include <vector>

#include "app/Kontrola.h"
#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "log/Udalosti.h"
#include "platform/Platforma.h"
#include "platform/Soubory_Aktualizace.h"
#include "platform/Udalosti_Systemu.h"
#include "ui/Aplikace.h"
#include "update/Instalace_Software_Class.h"
#include "update/Prikaz_Heslo.h"
#include "update/Publikace.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// One line of the output (cp1250 inside): UTF-8 to files and pipes, the letters
// themselves on a Windows console.
void Vypsat(const std::string& Radek_Cp1250) {
  platforma::Zapsat_Na_Vystup(1, Cp1250_Na_Utf8(Radek_Cp1250) + "\n");
}

void Vypsat_Chybu(const std::string& Text_Utf8) { platforma::Zapsat_Na_Vystup(2, Text_Utf8); }

int Pouziti() {
  Vypsat_Chybu(
      "Pouziti:\n"
      "  Trivasto_aktualizace.exe test APLIKACE\n"
      "  Trivasto_aktualizace.exe instalovat APLIKACE [SOUBOR...]\n"
      "  Trivasto_aktualizace.exe publikovat SLOZKA KLIC APLIKACE\n"
      "  Trivasto_aktualizace.exe registrovat-udalosti [PROGRAM]\n"
      "  Trivasto_aktualizace.exe stav\n"
      "  Trivasto_aktualizace.exe kontrola ZALOHA\n"
      "  Trivasto_aktualizace.exe zkouska-udalosti\n"
      "  Trivasto_aktualizace.exe heslo   (heslo na standardnim vstupu)\n");
  return 2;
}

// The password of a protected key: the first line of standard input, without its end.
std::string Heslo_Ze_Vstupu() {
  std::string heslo;
  for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';) heslo += static_cast<char>(c);
  if (!heslo.empty() && heslo.back() == '\r') heslo.pop_back();
  return heslo;
}

// Exit codes of the check and of an installer run.
constexpr int kNic_Noveho = 0, kNove_Soubory = 1, kSelhalo = 3, kOdmitnuto = 4, kNavrat_Selhal = 5,
              kNespusteno = 6;

int Kod_Testu(int Vysledek) {
  if (Vysledek > 0) return kNove_Soubory;
  if (Vysledek == 0) return kNic_Noveho;
  // The list failed its signature, is older than one accepted, is another
  // application's, or names a file that may not be installed.
  if (Vysledek == -7 || Vysledek == -9 || Vysledek == -10 || Vysledek == -11) return kOdmitnuto;
  return kSelhalo;
}

int Kod_Instalace(const TVysledek_Instalace& V) {
  if (V.Test <= 0) return Kod_Testu(V.Test);
  if (V.Navrat_Selhal) return kNavrat_Selhal;
  if (V.Aktualizace == 7) return kOdmitnuto;
  if (V.Aktualizace == 6) return kNespusteno;
  return V.Aktualizace == 0 ? kNic_Noveho : kSelhalo;
}

int Publikovat(const std::string& Slozka, const std::string& Klic, const std::string& Aplikace) {
  const std::string heslo = Klic_Ma_Heslo(Klic) ? Heslo_Ze_Vstupu() : std::string();
  std::vector<TPublikovany_Soubor> soubory;
  std::string chyba;
  if (!Publikovat(Slozka, Klic, heslo, Aplikace, soubory, chyba)) {
    Vypsat_Chybu("Trivasto_aktualizace.exe: " + Cp1250_Na_Utf8(chyba) + "\n");
    return 1;
  }
  for (const TPublikovany_Soubor& s : soubory) Vypsat(s.Nazev + "\t" + s.Datum);
  std::fflush(stdout);
  return 0;
}

int Registrovat_Udalosti(const std::string& Program) {
  std::string duvod;
  if (platforma::Registrovat_Zdroj_Udalosti(Program, duvod) != 0) {
    Vypsat_Chybu("Trivasto_aktualizace.exe: " + Cp1250_Na_Utf8(duvod) + "\n");
    return 1;
  }
  return 0;
}

// The watchdogs of this program folder running now, a line each.
int Stav() {
  const std::vector<TStav_Hlidace> Hlidaci = Bezici_Hlidaci();
  for (const TStav_Hlidace& S : Hlidaci)
    Vypsat(S.Zaloha + ": PID " + std::to_string(S.Pid) + ", " + S.Stav + CZ(", poslední aktivita ") +
           (S.Posledni_Aktivita.empty() ? CZ("není") : S.Posledni_Aktivita) +
           (S.Necinnost_s >= 0 ? " (" + std::to_string(S.Necinnost_s) + " s)" : std::string()) +
           ", limit " + std::to_string(S.Limit_s) + " s, procesy " +
           (S.Procesy.empty() ? CZ("nejsou") : S.Procesy) + CZ(", poslední kontrola ") + S.Kontrola);
  if (Hlidaci.empty()) Vypsat(CZ("Žádný hlídač tu neběží."));
  std::fflush(stdout);
  return 0;
}

// A dry run of one check of the job: what the watchdog would do now, and why.
int Kontrola(const std::string& Zaloha) {
  std::vector<std::string> Radky;
  const int Kod = Kontrola_Nanecisto(Zaloha, Radky);
  for (const std::string& Radek : Radky) Vypsat(Radek);
  std::fflush(stdout);
  return Kod;
}

// The alert path of this folder's watchdog, tried once.
int Zkouska_Udalosti() {
  const std::string Pocitac_Tento = Velka_Pismena(Jmeno_Pocitace());
  std::string Prikaz;
  try {
    const TIniSoubor Ini_Soubor(Cesta_Ini());
    Prikaz = Ini_Soubor.Cist_Text(Pocitac_Tento + " - " + APLIKACE_HLIDAC, CZ("Příkaz při události"), "");
  } catch (...) {
    // No settings: no command.
  }
  std::vector<std::string> Zprava;
  const int Kod = Vyzkouset_Udalost("Trivasto_hlidac.exe", Pocitac_Tento, Prikaz, Zprava);
  for (const std::string& Radek : Zprava) Vypsat(Radek);
  std::fflush(stdout);
  return Kod;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "stav") return argc == 2 ? Stav() : Pouziti();
  if (argc >= 2 && std::string(argv[1]) == "kontrola") {
    const std::vector<std::string> a = platforma::Argumenty_Programu(argc, argv);
    if (a.size() != 3) return Pouziti();
    return Kontrola(Utf8_Na_Cp1250(a[2]));
  }
  if (argc >= 2 && std::string(argv[1]) == "zkouska-udalosti") return argc == 2 ? Zkouska_Udalosti() : Pouziti();
  if (argc >= 2 && std::string(argv[1]) == "heslo") return argc == 2 ? Prikaz_Heslo() : Pouziti();
  if (argc >= 2 && std::string(argv[1]) == "registrovat-udalosti") {
    const std::vector<std::string> a = platforma::Argumenty_Programu(argc, argv);
    if (a.size() > 3) return Pouziti();
    return Registrovat_Udalosti(a.size() == 3 ? Utf8_Na_Cp1250(a[2])
                                              : V_Adresari(Adresar_Programu(), "Trivasto_hlidac.exe"));
  }
  if (argc < 3) return Pouziti();
  const std::string prikaz = argv[1];
  if (prikaz == "publikovat") {
    if (argc != 5) return Pouziti();
    const std::vector<std::string> a = platforma::Argumenty_Programu(argc, argv);
    if (a.size() != 5) return Pouziti();
    return Publikovat(Utf8_Na_Cp1250(a[2]), Utf8_Na_Cp1250(a[3]), Utf8_Na_Cp1250(a[4]));
  }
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
      Vypsat_Chybu("Trivasto_aktualizace.exe: docasnou slozku nelze vytvorit\n");
      return kSelhalo;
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
      vysledek = aktualizace.Test_Aktualizace(T_Aktualizace_Software_Tesk_Ombrel::Loginy(jmeno), jmeno);
      soubory = aktualizace.Soubory;
      platforma::Precist_Soubor(aktualizace.Logovani->Nazev_Souboru_Logu(), log);
    }
    Nastavit_Adresar_Zaznamu("");
    T_Aktualizace_Software::Smazat_Adresar(zaznamy);
    Vypsat_Chybu(Cp1250_Na_Utf8(log));
    Vypsat(std::to_string(vysledek));
    for (const T_Aktualizace_Software_Soubor& s : soubory)
      Vypsat(s.Nazev + "\t" + s.Datum_Server + "\t" + s.Datum_Lokalni + "\t" +
             std::to_string(s.Velikost_Server));
    std::fflush(stdout);
    return Kod_Testu(vysledek);
  }
  std::vector<std::string> soubory;
  for (int i = 3; i < argc; ++i) soubory.push_back(Utf8_Na_Cp1250(argumenty[static_cast<size_t>(i)]));
  return Kod_Instalace(T_Instalace_Software_Tesk_Ombrel::Instalovat(soubory, jmeno));
}
