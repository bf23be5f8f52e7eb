// The schema file of the control database, loaded into a database of the test.

#include <gtest/gtest.h>

#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "util/Text.h"

namespace {

using test::Hodnota;
using test::Provest;

// Loads the schema script into the test's own database before each test, then checks the tables
// through statements like those the program sends. Each test shares the session Relace: a Provest
// call replaces its result, and Hodnota reads cells from it by row and column, so the checks must
// come before the next statement.
class Schema : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Databazovy_Test::SetUp();
    const std::string Text = test::Precist(std::string(TRIVASTO_ZDROJ) + "/sql/trivasto.sql");
    // An unreadable or empty script has to stop here, since the loop below would simply run
    // nothing.
    ASSERT_FALSE(Text.empty());
    size_t Zacatek = 0;
    // A statement ends at a semicolon directly followed by a line feed, and both are skipped. Text
    // after the last such pair is not run, and a semicolon at a line end inside a literal or
    // comment would split the statement.
    for (size_t Konec; (Konec = Text.find(";\n", Zacatek)) != std::string::npos; Zacatek = Konec + 2)
      Provest(Relace, Text.substr(Zacatek, Konec - Zacatek));
    // The rows are written under the server's own mode, as the backup application's are.
    Provest(Relace, "set session sql_mode = default");
  }
};

TEST_F(Schema, RunningRunReadsBackTheZeroEndTime) {
  Provest(Relace,
          "insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, "
          "id_procesu_robocopy, posledni_aktivita) values "
          "('PC1', 'Zaloha', now(), 1234, 5678, now() - interval 90 second)");
  // The activity check's own statement.
  Provest(Relace,
          "select spusteno, ukonceno, id_procesu_trivasto, id_procesu_robocopy, "
          "posledni_aktivita, concat(curdate(),\" \",curtime()), "
          "timediff(concat(curdate(),\" \",curtime()),posledni_aktivita) from trivasto_log "
          "where pc=\"PC1\" and data_name=\"Zaloha\" order by id desc limit 1");
  ASSERT_EQ(Relace.Pocet_Radku, 1);
  EXPECT_EQ(Hodnota(Relace, 0, 1), "0000-00-00 00:00:00");
  EXPECT_EQ(Hodnota(Relace, 0, 2), "1234");
  EXPECT_EQ(Hodnota(Relace, 0, 3), "5678");
  const std::string Necinnost = Hodnota(Relace, 0, 6);
  // The clock may pass into the next second between the insert and the select, so 90 seconds can
  // read as 91.
  EXPECT_TRUE(Necinnost == "00:01:30" || Necinnost == "00:01:31") << Necinnost;

  // No activity recorded reads as an empty text.
  Provest(Relace, "insert into trivasto_log (pc, data_name) values ('PC1', 'Zaloha')");
  // The second row has the higher id, so the same ordering now picks it over the first.
  Provest(Relace,
          "select ukonceno, timediff(concat(curdate(),\" \",curtime()),posledni_aktivita) "
          "from trivasto_log where pc=\"PC1\" and data_name=\"Zaloha\" order by id desc limit 1");
  EXPECT_EQ(Hodnota(Relace, 0, 0), "0000-00-00 00:00:00");
  EXPECT_EQ(Hodnota(Relace, 0, 1), "");
}

TEST_F(Schema, NewestRunOfAJobIsReadThroughTheIndexAlone) {
  // Many runs of two jobs; the newest of one is found by reading a single row.
  Provest(Relace,
          "insert into trivasto_log (pc, data_name) select if(seq % 2, 'PC1', 'PC2'), "
          "'Zaloha' from seq_1_to_2000");
  const std::string Dotaz =
      "select ukonceno from trivasto_log where pc=\"PC1\" and data_name=\"Zaloha\" "
      "order by id desc limit 1";
  Provest(Relace, "explain " + Dotaz);
  ASSERT_EQ(Relace.Pocet_Radku, 1);
  // Looks a column up by name in whatever result Relace holds at the call, so after the analyze
  // below it reads that result.
  auto Sloupec = [&](const std::string& Jmeno) {
    for (int32_t j = 0; j < Relace.Pocet_Sloupcu; ++j)
      if (Relace.Polozky[j].Jmeno == Jmeno) return Hodnota(Relace, 0, j);
    return std::string("?");
  };
  EXPECT_EQ(Sloupec("key"), "pc_data_name_id");
  EXPECT_EQ(Sloupec("Extra").find("filesort"), std::string::npos) << Sloupec("Extra");

  Provest(Relace, "analyze " + Dotaz);
  // Unlike explain, analyze runs the statement and reports the rows really read: 1 of the 1000
  // that match PC1.
  EXPECT_EQ(Sloupec("r_rows"), "1.00");
}

TEST_F(Schema, JobTableHasTheColumnsOfTheLookupInCp1250) {
  const std::string Nazev = Utf8_Na_Cp1250("Účetnictví");
  // Backslashes are halved twice, by C++ and then by SQL: eight before PC1 become four, then the
  // two stored.
  Provest(Relace,
          "insert into trivasto (pc, data_name, data_host, zdroj, cil) values "
          "('PC1', '" + Nazev + "', 'PC2', '\\\\\\\\PC1\\\\data', 'D:\\\\zaloha')");
  Provest(Relace,
          "select pc, data_name, data_host, zdroj, cil, spusteno, ukonceno, posledni_sms "
          "from trivasto where UPPER(data_name) = '" + Velka_Pismena(Nazev) + "'");
  ASSERT_EQ(Relace.Pocet_Radku, 1);
  EXPECT_EQ(Hodnota(Relace, 0, 1), Nazev);
  EXPECT_EQ(Hodnota(Relace, 0, 3), "\\\\PC1\\data");
  EXPECT_EQ(Hodnota(Relace, 0, 4), "D:\\zaloha");
  // The insert leaves ukonceno out, so this is the column's default.
  EXPECT_EQ(Hodnota(Relace, 0, 6), "0000-00-00 00:00:00");
}

}  // namespace
