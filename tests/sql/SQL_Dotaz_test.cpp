// Statements, the result held in memory, the second attempt and the query logs, against
// the real test server.

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <memory>
#include <regex>

#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

using test::Hodnota;
using test::Provest;

// Runs statements through live sessions and checks what they leave behind: return codes, rows,
// column descriptions, error numbers and log files. Dotaz and Logy get an empty database and the
// open session Relace from Databazovy_Test; the tests that need no server use plain TEST. A
// session holds one result at a time, so a value needed later, such as a connection id, is copied
// out before the next statement replaces it. Logy closes the session first and names the log files
// before opening it again, because closing clears those names.
class Dotaz : public test::Databazovy_Test {};

TEST(DotazBezRelace, StatementOnASessionNeverOpenedFails) {
  TSQL S;
  // The code 1 means there was no open session to use. A statement that was sent and failed gives
  // 2, as the syntax error test shows.
  EXPECT_EQ(SQL_Dotaz(S, "select 1"), 1);
  EXPECT_EQ(S.Pocet_Radku, 0);
}

TEST_F(Dotaz, StatementsWithoutRowsLeaveNoRowsAndNoColumns) {
  Provest(Relace, "select 1, 2");  // a result that the next statement must drop
  // All three succeed without a result set. The insert adds two rows, yet Pocet_Radku must be 0,
  // because it counts rows to read and not rows changed.
  for (const char* Prikaz : {"create table t (a int)", "insert into t values (1), (2)", "set @x = 5"}) {
    Provest(Relace, Prikaz);
    EXPECT_EQ(Relace.Pocet_Radku, 0) << Prikaz;
    EXPECT_EQ(Relace.Pocet_Sloupcu, 0) << Prikaz;
    EXPECT_EQ(Hodnota(Relace, 0, 0), "") << Prikaz;
  }
}

TEST_F(Dotaz, RowsAreReadCellByCellAndNothingOutsideTheResult) {
  Provest(Relace, "create table t (id int primary key, jmeno varchar(20))");
  Provest(Relace, "insert into t values (1, 'jedna'), (2, 'dva'), (3, 'tri')");
  Provest(Relace, "select id, jmeno from t where id = 99");
  EXPECT_EQ(Relace.Pocet_Radku, 0);
  EXPECT_EQ(Relace.Pocet_Sloupcu, 2);  // an empty result still has its columns
  EXPECT_EQ(Relace.Polozky[1].Jmeno, "jmeno");
  EXPECT_EQ(Relace.Polozky[1].Tabulka, "t");

  Provest(Relace, "select id, jmeno from t order by id");
  ASSERT_EQ(Relace.Pocet_Radku, 3);
  ASSERT_EQ(Relace.Pocet_Sloupcu, 2);
  EXPECT_EQ(Hodnota(Relace, 0, 1), "jedna");
  EXPECT_EQ(Hodnota(Relace, 2, 0), "3");
  EXPECT_EQ(Hodnota(Relace, 2, 1), "tri");
  // Max_Delka is the longest value found in this result, here the 5 letters of "jedna", and not
  // the 20 the column is declared with.
  EXPECT_EQ(Relace.Polozky[1].Max_Delka, 5u);
  // Valid rows are 0 to 2 and valid columns 0 to 1. Each of the first four pairs oversteps one
  // edge by one, and the last oversteps both.
  const std::pair<int32_t, int32_t> Mimo[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {3, 2}};
  for (const auto& [r, s] : Mimo) {
    EXPECT_EQ(Hodnota(Relace, r, s), "") << r << "," << s;
    EXPECT_EQ(SQL_Delka_Hodnoty(Relace, r, s), 0u) << r << "," << s;
  }
}

TEST_F(Dotaz, NullReadsEmptyAndAZeroByteIsKept) {
  // NULL and '' both read as an empty text, so the text alone cannot tell them apart. The
  // hexadecimal literal is the three bytes a, zero, b.
  Provest(Relace, "select null, x'610062', '', 'x'");
  ASSERT_EQ(Relace.Pocet_Radku, 1);
  EXPECT_EQ(Hodnota(Relace, 0, 0), "");
  EXPECT_EQ(SQL_Delka_Hodnoty(Relace, 0, 0), 0u);
  // The length 3 is given explicitly because a std::string made from the bare literal would end at
  // the zero byte and hold only "a".
  EXPECT_EQ(Hodnota(Relace, 0, 1), std::string("a\0b", 3));
  EXPECT_EQ(SQL_Delka_Hodnoty(Relace, 0, 1), 3u);
  EXPECT_EQ(Hodnota(Relace, 0, 2), "");
  EXPECT_EQ(Hodnota(Relace, 0, 3), "x");
}

TEST_F(Dotaz, ThreeHundredColumnsAreCutTo255) {
  std::string Prikaz = "select 0 as c0";
  // Column number i has the value i and the name c followed by i, so a shifted or skipped column
  // would show up in either check.
  for (int i = 1; i < 300; ++i) Prikaz += ", " + std::to_string(i) + " as c" + std::to_string(i);
  Provest(Relace, Prikaz);
  EXPECT_EQ(Relace.Pocet_Sloupcu, 255);
  // With 255 columns kept, the last index is 254. Index 255 is the first one cut off: its value
  // and its description both read empty.
  EXPECT_EQ(Hodnota(Relace, 0, 254), "254");
  EXPECT_EQ(Relace.Polozky[254].Jmeno, "c254");
  EXPECT_EQ(Hodnota(Relace, 0, 255), "");
  EXPECT_EQ(Hodnota(Relace, 0, 299), "");
  EXPECT_EQ(Relace.Polozky[255].Jmeno, "");

  // Opened again and asked for one column: none of the wide result's descriptions stays.
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(Relace, Databaze));
  Provest(Relace, "select 1 as a");
  EXPECT_EQ(Relace.Polozky[0].Jmeno, "a");
  EXPECT_EQ(Relace.Polozky[1].Jmeno, "");
  EXPECT_EQ(Relace.Polozky[254].Jmeno, "");
  EXPECT_EQ(Relace.Polozky[254].Typ, "");
}

TEST_F(Dotaz, ColumnsAreDescribedWithTypesKeysAndIndexLists) {
  Provest(Relace,
          "create table t (id int not null auto_increment primary key, "
          "kod varchar(45) not null unique, nazev varchar(45) unique, pocet int not null, "
          "poznamka varchar(10), cena decimal(10,2), cela decimal(10,0), data blob, kdy datetime)");
  Provest(Relace, "select * from t");
  ASSERT_EQ(Relace.Pocet_Sloupcu, 9);
  struct TOcekavano {
    const char* Typ;
    const char* Klic;
  };
  // One pair per column of t, in the order of the create statement. The column kod is unique and
  // also not null, which reads as "PRI" like a real primary key; nazev is unique but may be null,
  // so it stays "UNIQUE".
  const TOcekavano Ocekavano[] = {
      {"INTEGER", "PRI"},          {"VARCHAR (45)", "PRI"},   {"VARCHAR (45)", "UNIQUE"},
      {"INTEGER", "NOTNULL"},      {"VARCHAR (10)", ""},      {"DECIMAL (10,2)", ""},
      {"DECIMAL (10,0)", ""},      {"BLOB", ""},              {"DATETIME", ""},
  };
  for (int j = 0; j < 9; ++j) {
    EXPECT_EQ(Relace.Polozky[j].Typ, Ocekavano[j].Typ) << Relace.Polozky[j].Jmeno;
    EXPECT_EQ(Relace.Polozky[j].Klic, Ocekavano[j].Klic) << Relace.Polozky[j].Jmeno;
    EXPECT_EQ(Relace.Polozky[j].Tabulka, "t");
  }
  EXPECT_EQ(Relace.Polozky[5].Desetinna_Mista, 2u);
  EXPECT_EQ(Relace.Polozky[1].Delka, 45u);
  // The lists hold column indexes and follow the Klic text. The columns id (0) and kod (1) are in
  // the PRI list and therefore not in the NOTNULL list, although both are declared not null; only
  // pocet (3) is there.
  EXPECT_EQ(Relace.Pocet_PRI, 2);
  EXPECT_EQ(Relace.Sloupce_PRI[0], 0);
  EXPECT_EQ(Relace.Sloupce_PRI[1], 1);
  EXPECT_EQ(Relace.Pocet_UNIQUE, 1);
  EXPECT_EQ(Relace.Sloupce_UNIQUE[0], 2);
  EXPECT_EQ(Relace.Pocet_NOTNULL, 1);
  EXPECT_EQ(Relace.Sloupce_NOTNULL[0], 3);
  EXPECT_EQ(Relace.Pocet_BLOB, 1);
  EXPECT_EQ(Relace.Sloupce_BLOB[0], 7);
  EXPECT_TRUE(SQL_Je_BLOB(Relace, 7));
  EXPECT_FALSE(SQL_Je_BLOB(Relace, 6));

  // The next statement empties the descriptions and the lists.
  Provest(Relace, "select 1 as jedina");
  EXPECT_EQ(Relace.Polozky[1].Jmeno, "");
  EXPECT_EQ(Relace.Pocet_PRI, 0);
  EXPECT_EQ(Relace.Pocet_BLOB, 0);
  // The entries are cleared as well as the counts: before this statement the first BLOB entry was
  // 7 and the first NOTNULL entry was 3.
  EXPECT_EQ(Relace.Sloupce_BLOB[0], 0);
  EXPECT_EQ(Relace.Sloupce_NOTNULL[0], 0);
}

TEST(PopisTypu, TypeTexts) {
  // For DECIMAL the reported length also counts the sign and, when there are decimals, the point.
  // So 12 with 2 decimals gives 12 - 2 = 10 digits, and 11 with none gives 11 - 1 = 10. In the
  // other rows only VARCHAR prints its length.
  struct TPripad {
    int Typ;
    uint64_t Delka;
    uint32_t Desetinna;
    const char* Text;
  };
  const TPripad Pripady[] = {
      {0, 12, 2, "DECIMAL (10,2)"},  {246, 12, 2, "DECIMAL (10,2)"}, {246, 11, 0, "DECIMAL (10,0)"},
      {0, 11, 0, "DECIMAL (10,0)"},  {253, 45, 0, "VARCHAR (45)"},   {1, 4, 0, "BOOL"},
      {3, 11, 0, "INTEGER"},         {8, 20, 0, "LONGLONG"},         {12, 19, 0, "DATETIME"},
      {252, 65535, 0, "BLOB"},       {249, 255, 0, "TINY_BLOB"},     {254, 3, 0, "STRING"},
      {6, 0, 0, "NULL"},             {14, 10, 0, "NEWDATE"},         {248, 1, 0, "SET"},
  };
  for (const TPripad& P : Pripady)
    EXPECT_EQ(SQL_Popis_Typu(P.Typ, P.Delka, P.Desetinna), P.Text) << P.Typ;
  for (int Neznamy : {15, 16, 245, 255})
    EXPECT_EQ(SQL_Popis_Typu(Neznamy, 1, 0), Utf8_Na_Cp1250("NEZNÁMÝ TYP")) << Neznamy;
}

TEST(PopisTypu, KeyRuleFromTheFlagWord) {
  // The low three bits are 1 for not null, 2 for primary key and 4 for unique key. So 3 (1 + 2)
  // and 5 (1 + 4) are "PRI", while 2, 6 and 7 match no rule. Higher bits within the low 16 are
  // ignored, as 16387 = 16384 + 3 shows, but with bit 65536 set the answer is empty.
  const std::pair<uint32_t, const char*> Pripady[] = {
      {3, "PRI"},  {5, "PRI"}, {4, "UNIQUE"}, {1, "NOTNULL"}, {0, ""},
      {7, ""},     {2, ""},    {6, ""},       {16387, "PRI"}, {49667, "PRI"},
      {65536 + 3, ""}, {65536 + 1, ""},
  };
  for (const auto& [Priznaky, Klic] : Pripady) EXPECT_EQ(SQL_Klic(Priznaky), Klic) << Priznaky;
}

TEST_F(Dotaz, SyntaxErrorFailsTwiceOnTheSameConnection) {
  Provest(Relace, "select connection_id()");
  // The id is kept to compare after the failure. The same id then proves that a syntax error did
  // not cost the session its connection.
  const std::string Id = Hodnota(Relace, 0, 0);
  // The code 2 means that the second attempt failed as well; the log test below sees both attempts
  // in the file.
  EXPECT_EQ(SQL_Dotaz(Relace, "selec 1"), 2);
  EXPECT_EQ(SQL_Cislo_Chyby(Relace), 1064u);
  EXPECT_NE(SQL_Text_Chyby(Relace).find("SQL syntax"), std::string::npos);
  Provest(Relace, "select connection_id()");
  EXPECT_EQ(Hodnota(Relace, 0, 0), Id);
}

TEST_F(Dotaz, ConnectionKilledBetweenStatementsIsMadeAgain) {
  Provest(Relace, "create table t (a int)");
  Provest(Relace, "insert into t values (7)");
  Provest(Relace, "select connection_id()");
  const std::string Id = Hodnota(Relace, 0, 0);

  // The kill comes from a second session, so Relace learns of the loss only when it sends its next
  // statement.
  TSQL Druha;
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(Druha, Databaze));
  Provest(Druha, "kill " + Id);
  SQL_Zavrit(Druha);

  const TSQLDatabazeInfo Pred = Relace.Pripojeno;
  // One statement checks the whole recovery: the id shows a new connection, the unqualified table
  // t is found only with the database selected, and the last column shows the character set. The
  // caller sees plain success.
  ASSERT_EQ(SQL_Dotaz(Relace, "select connection_id(), a, @@character_set_client from t"), 0)
      << SQL_Text_Chyby(Relace);
  EXPECT_NE(Hodnota(Relace, 0, 0), Id);
  EXPECT_EQ(Hodnota(Relace, 0, 1), "7");  // the database is selected on the new connection
  EXPECT_EQ(Hodnota(Relace, 0, 2), "cp1250");
  EXPECT_EQ(Relace.Pripojeno.Host, Pred.Host);
  EXPECT_EQ(Relace.Pripojeno.Database, Pred.Database);
}

TEST_F(Dotaz, ReconnectionWithoutItsDatabaseLeavesNoConnectionAndTheNextOneTriesAfresh) {
  Provest(Relace, "select connection_id()");
  const std::string Id = Hodnota(Relace, 0, 0);
  // The connection is lost and the session's database is gone while it is away.
  TSQL Druha;
  // The helper session is opened on another database because it drops the test's own one and has
  // to create it again afterwards.
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(Druha, "trivasto"));
  Provest(Druha, "kill " + Id);
  Provest(Druha, "drop database " + Databaze);

  // Connecting again works, selecting the database does not: that connection is not
  // kept to run statements without a database (error 1046 for ever).
  EXPECT_EQ(SQL_Dotaz(Relace, "select 1"), 2);
  // A null Spojeni with Pripojeno still filled in is the state from which the next statement can
  // connect again.
  EXPECT_EQ(Relace.Spojeni, nullptr);
  EXPECT_EQ(Relace.Pripojeno.Database, Databaze);  // the session itself stays open

  // Once the database is back, the next statement connects anew and finds it.
  Provest(Druha, "create database " + Databaze + " character set cp1250");
  SQL_Zavrit(Druha);
  ASSERT_EQ(SQL_Dotaz(Relace, "select database()"), 0) << SQL_Text_Chyby(Relace);
  EXPECT_EQ(Hodnota(Relace, 0, 0), Databaze);
}

TEST_F(Dotaz, StatementOutlivingTheReadLimitFailsAndTheSessionRecovers) {
  // One second is shorter than the sleep(2) below, so the read must time out. TearDown of
  // Databazovy_Test puts the limit back to 30.
  SQL_Limit_Cteni = 1;
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(Relace, Databaze));  // the limit applies to new handles
  // Both attempts time out with a client error (the second after connecting again).
  EXPECT_EQ(SQL_Dotaz(Relace, "select sleep(2)"), 2);
  // The client library numbers its own errors from 2000, whereas the server's syntax error above
  // is 1064.
  EXPECT_GE(SQL_Cislo_Chyby(Relace), 2000u);
  // The next statement finds the connection lost and makes it again.
  Provest(Relace, "select database()");
  EXPECT_EQ(Hodnota(Relace, 0, 0), Databaze);
}

// Query logs are switched on by naming their files before the opening.
class Logy : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    test::Databazovy_Test::SetUp();
    SQL_Zavrit(Relace);  // closing switches logs off, so they are named on a closed session
  }
  void TearDown() override {
    // The empty function takes away the clock a test has put in, so that the made-up times do not
    // reach the clean-up or the next test.
    Nastavit_Hodiny({});
    test::Databazovy_Test::TearDown();
  }
  // The path is converted because the session's texts are in code page 1250, not in UTF-8.
  std::string Cesta(const std::string& Jmeno) { return Utf8_Na_Cp1250((Adresar / Jmeno).string()); }
  void Otevrit_S_Logy() { ASSERT_NO_FATAL_FAILURE(test::Otevrit(Relace, Databaze)); }

  test::Docasny_Adresar Adresar;
};

TEST_F(Logy, SlowStatementIsWrittenOnlyAboveTheLimit) {
  Relace.Log_Pomale.Soubor = Cesta("pomale/sql.log");  // its folder is made on the first entry
  Otevrit_S_Logy();
  // The test never sets this limit, so 3 seconds is what a session has by default, and the two
  // timings below are chosen around it.
  EXPECT_EQ(Relace.Log_Pomale.Limit_Sekund, 3);

  const TDatumCas T0 = Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 0);
  auto Hodiny = [&](double Sekund) {
    // The statement's first reading of the clock is its start; all later ones are later.
    auto Prvni = std::make_shared<bool>(true);
    // The inner function copies what it needs, because it is called after Hodiny has returned. The
    // flag sits behind a shared pointer so that it can be changed from the copied captures and is
    // common to all copies of the function.
    Nastavit_Hodiny([=] {
      const bool Start = *Prvni;
      *Prvni = false;
      // Times are counted in days, so 3.5 seconds is 3.5 / 86400.
      return Start ? T0 : T0 + Sekund / 86400.0;
    });
  };

  // Exactly 3 seconds is not above the limit, so neither the file nor its folder may appear.
  Hodiny(3.0);
  Provest(Relace, "select 1");
  EXPECT_DOUBLE_EQ(Relace.Doba_Dotazu, 3.0);
  EXPECT_FALSE(std::filesystem::exists(Adresar / "pomale/sql.log"));

  Hodiny(3.5);
  Provest(Relace, "select 2");
  EXPECT_DOUBLE_EQ(Relace.Doba_Dotazu, 3.5);
  // The end is 9:05:06.5 and is written without its fraction as 9:05:06, while the duration keeps
  // three decimals after a comma. The text is compared whole, so it also proves that "select 1"
  // left no entry.
  EXPECT_EQ(test::Precist(Adresar / "pomale/sql.log"),
            " * <7.3.2024 9:05:03> <IP: " + IP_Adresa_Pocitace() + ">\r\nselect 2\r\n" +
                Utf8_Na_Cp1250(" * <7.3.2024 9:05:06> OK <čas: 3,500 s>\r\n\r\n"));
}

TEST_F(Logy, EveryStatementAndTheTwiceFailedOnesAreLogged) {
  Relace.Log_Dotazy.Soubor = Cesta("vse.log");
  // Popis appears in angle brackets at the end of each entry's heading. Log_Chybne is given none,
  // so its heading ends after the address.
  Relace.Log_Dotazy.Popis = "hlidac";
  Relace.Log_Chybne.Soubor = Cesta("chybne.log");
  Otevrit_S_Logy();
  Provest(Relace, "select 1");
  EXPECT_EQ(SQL_Dotaz(Relace, "selec 2"), 2);

  const std::string Zacatek = R"( \* <\d{1,2}\.\d{1,2}\.\d{4} \d{1,2}:\d{2}:\d{2}> <IP: [0-9.]*>)";
  const std::string Konec = R"( \* <\d{1,2}\.\d{1,2}\.\d{4} \d{1,2}:\d{2}:\d{2}>)";
  const std::string Chyba = Konec + " ERROR: You have an error in your SQL syntax[^\r\n]*\r\n\r\n";
  const std::string Vse = test::Precist(Adresar / "vse.log");
  // Three entries are expected: the good statement, then the bad one once for each of its two
  // attempts. regex_match must cover the whole file, so an extra entry would fail the test.
  const std::regex Ocekavano(Zacatek + " <hlidac>\r\nselect 1\r\n" + Konec + " OK <" +
                             Utf8_Na_Cp1250("čas") + R"(: \d+,\d{3} s>)" + "\r\n\r\n" +
                             Zacatek + " <hlidac>\r\nselec 2\r\n" + Chyba +
                             Zacatek + " <hlidac>\r\nselec 2\r\n" + Chyba);
  EXPECT_TRUE(std::regex_match(Vse, Ocekavano)) << Vse;
  const std::string Chybne = test::Precist(Adresar / "chybne.log");
  // The log of failed statements has a single entry for the two failed attempts.
  EXPECT_TRUE(std::regex_match(Chybne, std::regex(Zacatek + "\r\nselec 2\r\n" + Chyba))) << Chybne;

  // Closing switches the logs off.
  SQL_Zavrit(Relace);
  EXPECT_EQ(Relace.Log_Dotazy.Soubor, "");
  EXPECT_EQ(Relace.Log_Dotazy.Max_Velikost, 0);
  // The code 1 says the log is off and nothing was written.
  EXPECT_EQ(SQL_Log_Zacatek(Relace.Log_Dotazy, "select 3", Ted()), 1);
}

TEST_F(Logy, OversizedLogIsMovedToTheFirstFreeNumberWhenOpening) {
  // One byte over the limit of 1000 set below is enough for the move.
  test::Zapsat(Adresar / "q.log", std::string(1001, 'x'));
  Relace.Log_Dotazy.Soubor = Cesta("q.log");
  Relace.Log_Dotazy.Max_Velikost = 1000;
  Otevrit_S_Logy();
  EXPECT_EQ(test::Precist(Adresar / "q.000"), std::string(1001, 'x'));
  // The old file was renamed and no statement has run since the opening, so no new q.log exists
  // yet.
  EXPECT_FALSE(std::filesystem::exists(Adresar / "q.log"));

  // With .000 taken the next one is .001; a file at the limit stays.
  test::Zapsat(Adresar / "q.log", std::string(1001, 'y'));
  EXPECT_FALSE(SQL_Log_Pripravit(Relace.Log_Dotazy, Cesta("q.log"), "", 1000));
  EXPECT_EQ(test::Precist(Adresar / "q.001"), std::string(1001, 'y'));
  // Exactly 1000 bytes is not over the limit, so the file stays and the number .002 is not used.
  test::Zapsat(Adresar / "q.log", std::string(1000, 'z'));
  EXPECT_FALSE(SQL_Log_Pripravit(Relace.Log_Dotazy, Cesta("q.log"), "", 1000));
  EXPECT_TRUE(std::filesystem::exists(Adresar / "q.log"));
  EXPECT_FALSE(std::filesystem::exists(Adresar / "q.002"));
  // No limit: never moved.
  test::Zapsat(Adresar / "q.log", std::string(5000, 'z'));
  EXPECT_FALSE(SQL_Log_Pripravit(Relace.Log_Dotazy, Cesta("q.log"), "", 0));
  EXPECT_TRUE(std::filesystem::exists(Adresar / "q.log"));
}

TEST_F(Logy, EntryThatCannotBeWrittenReportsWhy) {
  TSQL_Login Log;
  // No file is named yet, which gives 1; a named file that cannot be written gives 2 below.
  EXPECT_EQ(SQL_Log_Zacatek(Log, "select 1", Ted()), 1);
  // A folder in the way of the file: it cannot be opened.
  std::filesystem::create_directory(Adresar / "slozka.log");
  SQL_Log_Pripravit(Log, Cesta("slozka.log"), "", 0);
  EXPECT_EQ(SQL_Log_Zacatek(Log, "select 1", Ted()), 2);
  // The end of an entry reports the same failure as its start.
  EXPECT_EQ(SQL_Log_Konec(Log, 0, "", Ted()), 2);
  // A file in the way of the folder: the folder cannot be made.
  test::Zapsat(Adresar / "soubor", "x");
  SQL_Log_Pripravit(Log, Cesta("soubor/a.log"), "", 0);
  EXPECT_EQ(SQL_Log_Zacatek(Log, "select 1", Ted()), 2);
}

TEST(Sekundy, TimeOfDayOfADifference) {
  EXPECT_DOUBLE_EQ(Sekundy(3.5 / 86400.0), 3.5);
  // One day and 90.25 seconds gives 90.25: the day is dropped, but minutes are not split off, so
  // results can exceed 60.
  EXPECT_DOUBLE_EQ(Sekundy(1.0 + 90.25 / 86400.0), 90.25);  // whole days dropped
  EXPECT_DOUBLE_EQ(Sekundy(0), 0);
  // A difference that is not a number counts as no time at all.
  EXPECT_DOUBLE_EQ(Sekundy(std::nan("")), 0);
}

}  // namespace
