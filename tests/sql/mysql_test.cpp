// Run-time binding of the client library: status codes and the refusal of a library
// that cannot serve.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/Pomocnik.h"
#include "platform/Platforma.h"
#include "sql/SQLUnit.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// Libraries of this system for the cases below: the client library under another name
// than the default one, and a real library that is no client library.
struct TKnihovny {
  std::string Klient_Jinak;
  std::string Jina;
};

TKnihovny Knihovny_Systemu() {
  if (platforma::Oddelovac_Cesty == '\\')  // Windows: the library the program folder ships
    return {Adresar_Programu() + "\\hlidac_knihovny\\libmariadb.dll", "ws2_32.dll"};
  return {"libmariadb.so", "libz.so.1"};  // the development link of the same library
}

TEST(MySQLBinding, DefaultLibraryLoadsWithTheFiveOldNamesMissing) {
  // This library no longer exports five of the old names: status 2, yet usable.
  EXPECT_EQ(MySQL_Nacist(""), 2);
  EXPECT_EQ(Stav_Knihovny, 2);
  EXPECT_NE(Knihovna_MySQL, nullptr);
  EXPECT_TRUE(MySQL_Pouzitelna());
  EXPECT_EQ(MySQL.mysql_connect, nullptr);
  EXPECT_EQ(MySQL.myodbc_remove_escape, nullptr);
  EXPECT_NE(MySQL.mysql_set_character_set, nullptr);
  EXPECT_NE(MySQL.mysql_real_connect, nullptr);

  MySQL_Uvolnit();
  EXPECT_EQ(Stav_Knihovny, 0);
  EXPECT_EQ(Knihovna_MySQL, nullptr);
  EXPECT_FALSE(MySQL_Pouzitelna());
}

TEST(MySQLBinding, TheSettingNamesTheDefaultFile) {
  const std::string Puvodni = MySQL_Jmeno_Knihovny;
  MySQL_Jmeno_Knihovny = Knihovny_Systemu().Klient_Jinak;
  EXPECT_EQ(MySQL_Nacist(""), 2);
  MySQL_Jmeno_Knihovny = "/nonexistent/libmariadb.so.3";
  EXPECT_EQ(MySQL_Nacist(""), 1);
  MySQL_Jmeno_Knihovny = Puvodni;
  MySQL_Uvolnit();
}

TEST(MySQLBinding, MissingLibraryMakesEveryOpeningFailWith100) {
  EXPECT_EQ(MySQL_Nacist("/nonexistent/libmariadb.so.3"), 1);
  EXPECT_EQ(Knihovna_MySQL, nullptr);

  TSQL Relace;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(Relace, "127.0.0.1", "u", "p", "db", 3306, Chyba), 100);
  EXPECT_EQ(Chyba, Utf8_Na_Cp1250("Dynamická knihovna LIBMYSQL.DLL nenalezena..."));
  EXPECT_EQ(Relace.Spojeni, nullptr);
  EXPECT_TRUE(Relace.Pripojeno.Database.empty());
  EXPECT_EQ(SQL_Zavrit(Relace), 0);
  MySQL_Uvolnit();
}

TEST(MySQLBinding, LoadedLibraryWithoutTheCalledEntryPointsIsRefusedLikeAMissingOne) {
  // A real library that is not a client library: it loads, every name is missing.
  EXPECT_EQ(MySQL_Nacist(Knihovny_Systemu().Jina), 2);
  EXPECT_NE(Knihovna_MySQL, nullptr);
  EXPECT_FALSE(MySQL_Pouzitelna());

  TSQL Relace;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(Relace, "127.0.0.1", "u", "p", "db", 3306, Chyba), 100);
  EXPECT_EQ(Chyba, Utf8_Na_Cp1250("Dynamická knihovna LIBMYSQL.DLL nenalezena..."));
  MySQL_Uvolnit();
}

// "Knihovna MySQL" with a folder that is not absolute names a file under the program's
// folder, never under the current one; bare names are left to the system's search.
TEST(MySQLBinding, RelativeLibraryIsTakenFromTheProgramsFolder) {
  const bool Win = platforma::Ma_Registr;
  const std::string P = Win ? "C:\\Program\\Trivasto" : "/opt/trivasto";
  struct TPripad {
    std::string Nastaveni, Ocekavano;
  };
  const std::vector<TPripad> Pripady =
      Win ? std::vector<TPripad>{{"libmysql64.dll", "libmysql64.dll"},
                                 {"lib\\libmysql.dll", P + "\\lib\\libmysql.dll"},
                                 {"lib/libmysql.dll", P + "\\lib/libmysql.dll"},
                                 {".\\libmysql.dll", P + "\\.\\libmysql.dll"},
                                 {"..\\MySQL\\libmysql.dll", P + "\\..\\MySQL\\libmysql.dll"},
                                 {"D:\\MySQL\\libmysql.dll", "D:\\MySQL\\libmysql.dll"},
                                 {"\\\\server\\share\\libmysql.dll", "\\\\server\\share\\libmysql.dll"},
                                 {"\\MySQL\\libmysql.dll", "\\MySQL\\libmysql.dll"}}
          : std::vector<TPripad>{{"libmariadb.so.3", "libmariadb.so.3"},
                                 {"lib/libmariadb.so.3", P + "/lib/libmariadb.so.3"},
                                 {"./libmariadb.so.3", P + "/./libmariadb.so.3"},
                                 {"../mysql/libmysqlclient.so", P + "/../mysql/libmysqlclient.so"},
                                 {"/usr/lib/libmariadb.so.3", "/usr/lib/libmariadb.so.3"}};
  for (const TPripad& p : Pripady)
    EXPECT_EQ(MySQL_Cesta_Knihovny(p.Nastaveni, P), p.Ocekavano) << p.Nastaveni;

  // For real: a copy of the client library in a subfolder of another program's folder.
  ASSERT_EQ(MySQL_Nacist(""), 2);
  const std::string Soubor = Cp1250_Na_Utf8(MySQL_Soubor_Knihovny);
  ASSERT_FALSE(Soubor.empty());
  MySQL_Uvolnit();
  test::Docasny_Adresar Program;
  const std::filesystem::path Jmeno = std::filesystem::path(Soubor).filename();
  std::filesystem::create_directories(Program / "lib");
  std::filesystem::copy_file(Soubor, Program / "lib" / Jmeno);
  const std::string Nastaveni = "lib" + std::string(1, platforma::Oddelovac_Cesty) + Jmeno.string();
  EXPECT_EQ(MySQL_Nacist(Nastaveni, Utf8_Na_Cp1250(Program.Text())), 2);
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::equivalent(Cp1250_Na_Utf8(MySQL_Soubor_Knihovny), Program / "lib" / Jmeno, ec))
      << MySQL_Soubor_Knihovny;
  MySQL_Uvolnit();
  // The current folder holds lib/ too; a program of another folder does not load it.
  const std::filesystem::path Puvodni = std::filesystem::current_path();
  std::filesystem::current_path(Program.Cesta());
  EXPECT_EQ(MySQL_Nacist(Nastaveni, Utf8_Na_Cp1250((Program / "jinde").string())), 1);
  std::filesystem::current_path(Puvodni);
  EXPECT_TRUE(MySQL_Soubor_Knihovny.empty());
}

}  // namespace
