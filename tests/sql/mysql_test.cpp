// Run-time binding of the client library: status codes and the refusal of a library
// that cannot serve.

#include <gtest/gtest.h>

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
  if (platforma::Oddelovac_Cesty == '\\')  // Windows: the DLLs beside the test program
    return {Adresar_Programu() + "\\libmysql.dll", "libwinpthread-1.dll"};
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

}  // namespace
