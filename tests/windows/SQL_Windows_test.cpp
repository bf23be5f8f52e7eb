// The Windows program's database side under Wine: the cross-built client library, loaded
// by the program's default name, reaches the Linux MariaDB of scripts/mariadb.sh
// (127.0.0.1:3306, user trivasto/trivasto) through Winsock, and the session speaks cp1250.
// The local server is found through the registry.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Pomocnik.h"
#include "sql/SQL_Pomocnik.h"
#include "platform/Knihovna.h"
#include "sql/Lokalni_Server.h"
#include "sql/SQLUnit.h"
#include "util/Podadresar.h"
#include "util/Rutiny.h"
#include "util/Text.h"
#include "windows/Reg_Windows.h"

TEST(SQL_Windows, ClientLibraryShippedInItsOwnFolderReachesTheServer) {
  // No setting, no libmysql.dll beside the program: the library of the program's own
  // folder, with its plugins in the folder beside it.
  EXPECT_EQ(MySQL_Jmeno_Knihovny, "");
  // Five of the entry points are not exported by Connector/C: status 2, as on Linux.
  EXPECT_EQ(MySQL_Nacist(""), 2);
  ASSERT_TRUE(MySQL_Pouzitelna());
  const std::string Slozka = Adresar_Programu() + "\\hlidac_knihovny";
  EXPECT_EQ(Velka_Pismena(MySQL_Soubor_Knihovny), Velka_Pismena(Slozka + "\\libmariadb.dll"));
  EXPECT_EQ(Velka_Pismena(MySQL_Adresar_Modulu), Velka_Pismena(Slozka + "\\plugin"));
  TSQL Relace;
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace, test::Adresa_Serveru(), "trivasto", "trivasto", "trivasto", 3306, Chyba), 0)
      << Chyba << " / " << SQL_Text_Chyby(Relace) << " (bash scripts/mariadb.sh start)";
  ASSERT_EQ(SQL_Dotaz(Relace, CZ("SELECT 'Záloha č. 1', HEX('č'), 6*7, DATABASE()")), 0)
      << SQL_Text_Chyby(Relace);
  std::string Text;
  EXPECT_EQ(Relace.Pocet_Radku, 1);
  EXPECT_EQ(SQL_Hodnota(Relace, 0, 0, Text), CZ("Záloha č. 1"));
  EXPECT_EQ(SQL_Hodnota(Relace, 0, 1, Text), "E8");  // the connection is cp1250
  EXPECT_EQ(SQL_Hodnota(Relace, 0, 2, Text), "42");
  EXPECT_EQ(SQL_Hodnota(Relace, 0, 3, Text), "trivasto");
  // A statement the server refuses is a failure, and the session goes on.
  EXPECT_EQ(SQL_Dotaz(Relace, "SELECT * FROM tabulka_ktera_neni"), 2);
  EXPECT_EQ(SQL_Dotaz(Relace, "SELECT 1"), 0);
  EXPECT_EQ(SQL_Zavrit(Relace), 0);
  MySQL_Uvolnit();
}

// With no setting: libmysql.dll of the program's folder when it loads into this 64-bit
// process, else the one the program ships; a family's 32-bit one is passed by quietly.
TEST(SQL_Windows, DefaultLibraryLookupPassesAFamilys32BitLibraryBy) {
  namespace fs = std::filesystem;
  const fs::path Bin = fs::path(std::u8string(reinterpret_cast<const char8_t*>(
      Cp1250_Na_Utf8(Adresar_Programu()).c_str())));
  const fs::path Nase = Bin / "hlidac_knihovny" / "libmariadb.dll";
  const fs::path Rodina = Bin / "rodina32" / "libmysql.dll";
  struct TPripad {
    const char* Popis;
    fs::path Libmysql;  // copied in as libmysql.dll; empty: none
    bool Vlastni;       // the program's own folder is there
    int Stav;
    const char* Nactena;  // the file loaded, under the folder
  };
  const TPripad Pripady[] = {
      {"family's 32-bit, ours", Rodina, true, 2, "hlidac_knihovny\\libmariadb.dll"},
      {"a 64-bit libmysql.dll, ours", Nase, true, 2, "libmysql.dll"},
      {"none, ours", {}, true, 2, "hlidac_knihovny\\libmariadb.dll"},
      {"family's 32-bit only", Rodina, false, 1, ""},
  };
  for (const TPripad& p : Pripady) {
    SCOPED_TRACE(p.Popis);
    test::Docasny_Adresar d;
    if (!p.Libmysql.empty()) fs::copy_file(p.Libmysql, d / "libmysql.dll");
    if (p.Vlastni) {
      fs::create_directories(d / "hlidac_knihovny");
      fs::copy_file(Nase, d / "hlidac_knihovny" / "libmariadb.dll");
    }
    const std::string Slozka = Utf8_Na_Cp1250(d.Text());
    EXPECT_EQ(MySQL_Nacist("", Slozka), p.Stav);
    if (p.Stav != 1) {
      const std::string Soubor = Slozka + "\\" + p.Nactena;
      EXPECT_EQ(Velka_Pismena(MySQL_Soubor_Knihovny), Velka_Pismena(Soubor));
      EXPECT_EQ(Velka_Pismena(MySQL_Adresar_Modulu),
                Velka_Pismena(Soubor.substr(0, Soubor.rfind('\\')) + "\\plugin"));
    }
    MySQL_Uvolnit();
  }
}

TEST(SQL_Windows, LocalServerFoundThroughTheServiceEntry) {
  test::Docasny_Adresar d;
  // X\MySQL\Server\bin\mysqld.exe, my.ini beside the program, the service's command
  // line with "/" separators, quoted options and the service name.
  const std::string zaklad = Utf8_Na_Cp1250(d.Text());
  const std::string bin = zaklad + "\\MySQL\\Server\\bin";
  ASSERT_EQ(Vytvorit_Podadresar(bin), 0);
  test::Zapsat(d / "MySQL" / "Server" / "bin" / "mysqld.exe", "x");
  test::Zapsat(d / "MySQL" / "Server" / "bin" / "mysqldump.exe", "x");
  test::Zapsat(d / "MySQL" / "Server" / "bin" / "my.ini", "[mysqld]\r\nport=3307\r\n");
  std::string Prikaz = "\"" + bin + "\\mysqld\" --defaults-file=\"" + bin + "\\my.ini\" MySQL";
  for (char& c : Prikaz)
    if (c == '\\') c = '/';
  std::string Uvozeny;
  for (char c : Prikaz) {
    if (c == '"') Uvozeny += '\\';
    Uvozeny += c;
  }
  const std::string klic = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\MySQL";
  ASSERT_EQ(test::Spustit_Reg("add \"" + klic + "\" /v ImagePath /t REG_EXPAND_SZ /d \"" +
                              Uvozeny + "\" /f"),
            0);
  TLokalniSQLServer Server;
  Lokalni_Server_Najit(Server);
  test::Spustit_Reg("delete \"" + klic + "\" /f");
  EXPECT_EQ(Server.MySQLd, bin + "\\mysqld.exe");
  EXPECT_EQ(Server.MySQLDump, bin + "\\mysqldump.exe");
  EXPECT_EQ(Server.My_Ini, bin + "\\my.ini");
  EXPECT_EQ(Server.Zakladni_Adresar, zaklad + "\\MySQL");
  EXPECT_EQ(Server.Port, 3307);
  // Without the service entry nothing is found.
  Lokalni_Server_Najit(Server);
  EXPECT_EQ(Server.MySQLd, "");
}

namespace {

std::string Obsah_Souboru(const std::filesystem::path& Soubor) {
  std::error_code ec;
  return std::filesystem::exists(Soubor, ec) ? test::Precist(Soubor) : std::string();
}

// A text as one argument of reg.exe: quoted, its quotes escaped.
std::string Argument(const std::string& Text) {
  std::string a = "\"";
  for (char c : Text) {
    if (c == '"') a += '\\';
    a += c;
  }
  return a + "\"";
}

}  // namespace

// The service MySQL is asked for first; when the service manager has no such service
// (the key alone, as a removed service may leave it), the server program starts hidden,
// with the arguments of the service's command line kept (an installer writes
// --defaults-file and the service name) and a REG_EXPAND_SZ value expanded. The stand-in
// notes the command line it got. (The start through the manager itself is not part of the
// run: the freshly booted service manager of the run's Wine prefix opens no service for a
// plain connection and times out every start.)
TEST(SQL_Windows, LocalServerStartsHiddenWithTheServicesArgumentsWhenNoServiceRuns) {
  test::Docasny_Adresar d;
  const std::filesystem::path bin = d / "My SQL" / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(std::filesystem::path(Cp1250_Na_Utf8(Adresar_Programu())) /
                                 "trivasto_windows_pomocnik.exe",
                             bin / "mysqld.exe");
  const std::u8string b8 = bin.u8string();
  const std::string b = Utf8_Na_Cp1250(std::string(b8.begin(), b8.end()));
  SetEnvironmentVariableW(L"TRIVASTO_TEST_MYSQL", bin.wstring().c_str());
  const std::string klic = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\MySQL";
  struct TPripad {
    const char* Typ;
    std::string ImagePath;  // cp1250
    std::string Radek;      // the command line the server gets
  };
  const TPripad pripady[] = {
      {"REG_EXPAND_SZ", "\"" + b + "\\mysqld.exe\" --defaults-file=\"" + b + "\\my.ini\" MySQL",
       "\"" + b + "\\mysqld.exe\" --defaults-file=\"" + b + "\\my.ini\" MySQL"},
      {"REG_SZ", b + "\\mysqld.exe MySQL", "\"" + b + "\\mysqld.exe\" MySQL"},
      {"REG_EXPAND_SZ", "%TRIVASTO_TEST_MYSQL%\\mysqld --defaults-file=%TRIVASTO_TEST_MYSQL%\\my.ini",
       "\"" + b + "\\mysqld.exe\" --defaults-file=" + b + "\\my.ini"},
  };
  for (const TPripad& p : pripady) {
    SCOPED_TRACE(Cp1250_Na_Utf8(p.ImagePath));
    std::filesystem::remove(bin / "prikaz.txt");
    ASSERT_EQ(test::Spustit_Reg("add \"" + klic + "\" /v ImagePath /t " + p.Typ + " /d " +
                                Argument(p.ImagePath) + " /f"),
              0);
    TSQL SQL;
    std::string Zprava;
    EXPECT_EQ(Lokalni_Server_Spustit(SQL, Zprava), 0) << Zprava;
    EXPECT_TRUE(test::Dockat([&] { return !Obsah_Souboru(bin / "prikaz.txt").empty(); }, 60, 50));
    EXPECT_EQ(Obsah_Souboru(bin / "prikaz.txt"), Cp1250_Na_Utf8(p.Radek) + "\n");
    test::Spustit_Reg("delete \"" + klic + "\" /f");
  }

  SetEnvironmentVariableW(L"TRIVASTO_TEST_MYSQL", nullptr);
}
