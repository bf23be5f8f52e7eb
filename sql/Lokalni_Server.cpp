#include "sql/Lokalni_Server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "log/Logovani.h"
#include "platform/Platforma.h"
#include "platform/Prikaz.h"
#include "sql/SQLUnit.h"
#include "util/Kopie_souboru.h"
#include "util/Procesy.h"
#include "util/Text.h"

TPoleString Lokalni_Server_Adresare_Jednotek = {"/etc/systemd/system", "/run/systemd/system",
                                                "/lib/systemd/system", "/usr/lib/systemd/system"};
std::string Lokalni_Server_Znacka_Systemd = "/run/systemd/system";
std::string Lokalni_Server_Systemctl = "/usr/bin/systemctl";

namespace {

const char* const kJednotka = "mysql.service";
// systemctl only queues the start job and answers at once; the limit is for a manager
// that does not answer, after which the start counts as refused.
constexpr int kLimit_Systemctl_ms = 15000;

// Lines that end in a backslash go on in the next line, joined by a blank, as systemd
// reads a unit.
std::string Spojit_Pokracovani(const std::string& Obsah) {
  std::string Vysledek;
  Vysledek.reserve(Obsah.size());
  for (size_t i = 0; i < Obsah.size(); ++i) {
    if (Obsah[i] == '\\') {
      const size_t Konec_Radku = Obsah.compare(i + 1, 1, "\n") == 0      ? 1
                                 : Obsah.compare(i + 1, 2, "\r\n") == 0 ? 2
                                                                        : 0;
      if (Konec_Radku > 0) {
        Vysledek += ' ';
        i += Konec_Radku;
        continue;
      }
    }
    Vysledek += Obsah[i];
  }
  return Vysledek;
}

std::string Orezat(const std::string& Text) {
  const size_t a = Text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = Text.find_last_not_of(" \t\r");
  return Text.substr(a, b - a + 1);
}

// The value of the unit's ExecStart line; an empty ExecStart= clears what came before,
// as systemd reads it. Empty when the unit has none.
std::string Hodnota_ExecStart(const std::string& Jednotka) {
  std::string Hodnota;
  size_t Zacatek = 0;
  while (Zacatek < Jednotka.size()) {
    size_t Konec = Jednotka.find('\n', Zacatek);
    if (Konec == std::string::npos) Konec = Jednotka.size();
    const std::string Radek = Orezat(Jednotka.substr(Zacatek, Konec - Zacatek));
    Zacatek = Konec + 1;
    static const std::string kKlic = "ExecStart";
    if (Radek.compare(0, kKlic.size(), kKlic) != 0) continue;
    const std::string Zbytek = Orezat(Radek.substr(kKlic.size()));
    if (Zbytek.empty() || Zbytek[0] != '=') continue;
    const std::string Prikaz = Orezat(Zbytek.substr(1));
    if (Prikaz.empty())
      Hodnota.clear();
    else if (Hodnota.empty())
      Hodnota = Prikaz;
  }
  return Hodnota;
}

// The program of a command line in a unit: the special prefixes ("-" ignore failure,
// "@", "+", "!", ":") dropped, then the first word, which may be quoted.
std::string Program_Prikazu(const std::string& Prikaz) {
  size_t i = Prikaz.find_first_not_of("-@+!:");
  if (i == std::string::npos) return {};
  i = Prikaz.find_first_not_of(" \t", i);
  if (i == std::string::npos) return {};
  const char Uvozovka = Prikaz[i];
  if (Uvozovka == '"' || Uvozovka == '\'') {
    const size_t Konec = Prikaz.find(Uvozovka, i + 1);
    return Konec == std::string::npos ? Prikaz.substr(i + 1) : Prikaz.substr(i + 1, Konec - i - 1);
  }
  const size_t Konec = Prikaz.find_first_of(" \t", i);
  return Prikaz.substr(i, Konec == std::string::npos ? std::string::npos : Konec - i);
}

// The unit file mysql.service of the first unit folder that holds it; empty when none does.
std::string Soubor_Jednotky() {
  for (const std::string& Adresar : Lokalni_Server_Adresare_Jednotek) {
    const std::string Soubor = Odstranit_Koncova_Lomitka(Adresar) + "/" + kJednotka;
    if (Soubor_Existuje(Soubor)) return Soubor;
  }
  return {};
}

// The service's command line split into its program and the rest.
struct TPrikaz_Sluzby {
  std::string Program;    // "/" read as "\\", trailing separators dropped
  std::string Parametry;  // the rest of the line as written (Windows); empty elsewhere
};

std::string Bez_Mezer(const std::string& Text) {
  const size_t a = Text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return Text.substr(a, Text.find_last_not_of(" \t") - a + 1);
}

bool Je_Program(const std::string& Cesta) {
  return Soubor_Existuje(Cesta) || Soubor_Existuje(Cesta + ".exe");
}

// The program of the service's command line in the registry: "/" read as "\\", trailing
// separators dropped, and the text between the first two double quotes when it has one.
// Without quotes the whole text, unless no file has that name: then, as the service
// manager reads an unquoted line, the longest part before a blank that names a program
// ("C:\\mysql\\bin\\mysqld.exe MySQL"). What follows the program are its parameters.
TPrikaz_Sluzby Prikaz_ImagePath(const std::string& Radek) {
  std::string Text = Radek;
  for (char& c : Text)
    if (c == '/') c = '\\';
  Text = Odstranit_Koncova_Lomitka(Text);
  const size_t Uvozovka = Text.find('"');
  if (Uvozovka != std::string::npos) {
    const size_t Konec = Text.find('"', Uvozovka + 1);
    if (Konec == std::string::npos) return {Text.substr(Uvozovka + 1), {}};
    return {Text.substr(Uvozovka + 1, Konec - Uvozovka - 1), Bez_Mezer(Radek.substr(Konec + 1))};
  }
  if (!Je_Program(Text)) {
    for (size_t Mezera = Text.find_last_of(' '); Mezera != std::string::npos && Mezera > 0;
         Mezera = Text.find_last_of(' ', Mezera - 1)) {
      const std::string Cast = Bez_Mezer(Text.substr(0, Mezera));
      if (!Cast.empty() && Je_Program(Cast)) return {Cast, Bez_Mezer(Radek.substr(Mezera + 1))};
    }
  }
  return {Text, {}};
}

// The server's command: on Windows the ImagePath of the service MySQL (a REG_EXPAND_SZ
// value expanded as the service manager expands it), elsewhere the ExecStart line of the
// unit mysql.service.
TPrikaz_Sluzby Prikaz_Sluzby() {
  if (platforma::Ma_Registr) {
    std::string ImagePath;
    bool Rozsiritelna = false;
    if (!platforma::Hodnota_Registru("\\SYSTEM\\CurrentControlSet\\Services\\MySQL", "ImagePath",
                                     ImagePath, &Rozsiritelna) ||
        ImagePath.empty())
      return {};
    if (Rozsiritelna) ImagePath = platforma::Rozvinout_Promenne(ImagePath);
    return Prikaz_ImagePath(ImagePath);
  }
  const std::string Soubor = Soubor_Jednotky();
  std::string Obsah;
  if (Soubor.empty() || Nacist_Soubor(Soubor, Obsah) != 0) return {};
  // Unit files are UTF-8; paths inside the program are cp1250.
  return {Odstranit_Koncova_Lomitka(
              Program_Prikazu(Hodnota_ExecStart(Spojit_Pokracovani(Utf8_Na_Cp1250(Obsah))))),
          {}};
}

// A shell runs a script of the unit, which only systemd would run as meant; started by
// itself, without the script, it ends at once and no server is there.
bool Je_Shell(const std::string& Program) {
  static const char* const kShelly[] = {"sh", "bash", "dash", "ash", "ksh", "mksh", "zsh", "busybox"};
  const std::string Jmeno = Jmeno_Souboru(Program);
  for (const char* Shell : kShelly)
    if (Jmeno == Shell) return true;
  return false;
}

// The name of the unit that mysql.service stands for: on Debian an alias (a link to
// mariadb.service); otherwise mysql.service itself. Empty without a unit, or for a unit
// masked by a link to /dev/null.
std::string Jmeno_Jednotky() {
  const std::string Soubor = Soubor_Jednotky();
  if (Soubor.empty()) return {};
  std::error_code Chyba;
  const std::filesystem::path Cil =
      std::filesystem::canonical(std::filesystem::path(Cp1250_Na_Utf8(Soubor)), Chyba);
  if (Chyba) return {};
  const std::string Jmeno = Utf8_Na_Cp1250(Cil.filename().string());
  static const std::string kPripona = ".service";
  if (Jmeno.size() <= kPripona.size() ||
      Jmeno.compare(Jmeno.size() - kPripona.size(), kPripona.size(), kPripona) != 0)
    return {};
  return Jmeno;
}

bool Bezi_Systemd() {
  return !platforma::Ma_Registr && !Lokalni_Server_Znacka_Systemd.empty() && Adresar_Existuje(Lokalni_Server_Znacka_Systemd);
}

// The first of the candidates that exists as a file, else empty.
std::string Prvni_Soubor(std::initializer_list<std::string> Kandidati) {
  for (const std::string& Soubor : Kandidati)
    if (Soubor_Existuje(Soubor)) return Soubor;
  return {};
}

}  // namespace

void Lokalni_Server_Najit(TLokalniSQLServer& Server) {
  Server = TLokalniSQLServer{};
  const TPrikaz_Sluzby Prikaz = Prikaz_Sluzby();
  const std::string& P = Prikaz.Program;
  if (P.empty() || Je_Shell(P)) return;
  Server.Parametry = Prikaz.Parametry;

  // The names are those of the family's installations; on this platform the first
  // candidate, the program as the unit names it, is the one that normally exists.
  const std::string D = Adresar_Souboru(P);
  const std::string N = Jmeno_Souboru(P);
  const std::string L(1, platforma::Oddelovac_Cesty);
  Server.MySQLd = Prvni_Soubor({D + L + N, D + L + N + ".exe", Adresar_Souboru(D) + L + N + ".exe"});

  const std::string D2 = Server.MySQLd.empty() ? D : Adresar_Souboru(Server.MySQLd);
  Server.MySQLDump = Prvni_Soubor({D2 + L + "mysqldump.exe"});
  Server.My_Ini =
      Prvni_Soubor({D2 + L + "my.ini", Adresar_Souboru(D2) + L + "my.ini", Adresar_Windows() + L + "my.ini"});

  // Base directory: the highest ancestor of the program's directory whose path still
  // names MYSQL, or the program's directory itself.
  const std::string Program_Adresar = Adresar_Souboru(Server.MySQLd);
  Server.Zakladni_Adresar = Program_Adresar;
  for (std::string Cesta = Program_Adresar; Velka_Pismena(Cesta).find("MYSQL") != std::string::npos;) {
    Server.Zakladni_Adresar = Cesta;
    const std::string Rodic = Adresar_Souboru(Cesta);
    if (Rodic.size() >= Cesta.size()) break;
    Cesta = Rodic;
  }

  if (Server.My_Ini.empty()) return;
  const TIniSoubor Volby(Server.My_Ini);
  const std::string Zaklad = Odstranit_Koncova_Lomitka(Volby.Cist_Text("mysqld", "basedir", ""));
  if (!Zaklad.empty() && Adresar_Existuje(Zaklad)) Server.Zakladni_Adresar = Zaklad;
  const std::string Data = Odstranit_Koncova_Lomitka(Volby.Cist_Text("mysqld", "datadir", ""));
  if (!Data.empty() && Adresar_Existuje(Data)) Server.Datovy_Adresar = Data;
  Server.Port = Volby.Cist_Cislo("mysqld", "port", 0);
}

int Lokalni_Server_Spustit(TSQL& SQL, std::string& Zprava) {
  Lokalni_Server_Najit(SQL.Lokalni_Server);
  const std::string& Program = SQL.Lokalni_Server.MySQLd;
  const std::string Jednotka = Bezi_Systemd() ? Jmeno_Jednotky() : std::string();
  // On Windows the service manager first: it runs the server as installed, with its
  // options file, data folder and account, and it outlives this user's log-off.
  std::string Duvod_Sluzby;
  const int Sluzba = platforma::Ma_Registr ? platforma::Spustit_Sluzbu("MySQL", &Duvod_Sluzby) : 1;
  if (Sluzba == 0) return 0;
  int Vysledek = 0;
  int64_t Id = 0;
  if (!Jednotka.empty()) {
    // The manager runs the unit as written: its user, its environment, its scripts.
    const int Kod = platforma::Spustit_A_Pockat(
        Lokalni_Server_Systemctl,
        {Lokalni_Server_Systemctl, "start", "--no-block", "--no-ask-password", Jednotka},
        kLimit_Systemctl_ms);
    if (Kod != 0) {
      Zprava = "systemctl start " + Jednotka + " - not execute...";
      Vysledek = 3;
    }
  } else if (!Soubor_Existuje(Program)) {
    Zprava = "MySQLd.exe = " + Program + " - not exist...";
    Vysledek = 1;
  } else if (platforma::Ma_Registr
                 // Hidden, with the parameters of the service's command line, so a server
                 // installed with its options file runs on its own data.
                 ? !Spustit_Program(Program, SQL.Lokalni_Server.Parametry, false, Id)
                 : !Spustit_Na_Pozadi(Program)) {
    Zprava = "MySQLd.exe = " + Program + " - not execute...";
    Vysledek = 3;
  }
  // A service the manager refused is worth a line when starting the program failed too.
  // Each failed reconnection of an outage comes here: such a line is written once per
  // inactivity limit (a minute at least), with how often it recurred.
  const int64_t Ted_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  const int64_t Interval_ms = std::max<int64_t>(Ini.Doba_Necinnosti, 1) * 60000;
  if (Vysledek != 0 && Sluzba == 2)
    Log_Zapsat_Opakovane(Log_Chyby, Bez_Ridicich_Znaku("StartService MySQL: " + Duvod_Sluzby), Ted_ms,
                         Interval_ms);
  // The caller reports the library's error of the failed connection; why no server was
  // started goes to the error log for the administrator.
  if (Vysledek != 0) Log_Zapsat_Opakovane(Log_Chyby, Bez_Ridicich_Znaku(Zprava), Ted_ms, Interval_ms);
  return Vysledek;
}

bool Host_Je_Tento_Pocitac(const std::string& Host) {
  std::string H = Velka_Pismena(Host);
  while (!H.empty() && (H.back() == ' ' || H.back() == '.')) H.pop_back();
  while (!H.empty() && H.front() == ' ') H.erase(0, 1);
  if (H.size() > 2 && H.front() == '[' && H.back() == ']') H = H.substr(1, H.size() - 2);
  if (H.empty() || H == "LOCALHOST" || H == "::1" || H == "0:0:0:0:0:0:0:1") return true;
  if (H.rfind("127.", 0) == 0 && platforma::Je_IP_Adresa(H)) return true;
  for (const std::string& Jmeno : {Velka_Pismena(Jmeno_Pocitace()), Velka_Pismena(platforma::Jmeno_Hostitele())}) {
    if (Jmeno.empty()) continue;
    if (H == Jmeno || (H.size() > Jmeno.size() && H.compare(0, Jmeno.size(), Jmeno) == 0 && H[Jmeno.size()] == '.'))
      return true;
  }
  return false;
}
