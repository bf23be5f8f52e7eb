// Opening and closing sessions against the real test server.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "ui/Aplikace.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

using test::Hodnota;
using test::Provest;

class Sezeni : public test::Databazovy_Test {};

TEST(Lokalni_Server, OnlyAHostNamingThisComputerHasALocalServerToStart) {
  const std::string Jmeno = Jmeno_Pocitace();
  ASSERT_FALSE(Jmeno.empty());
  const struct {
    std::string Host;
    bool Tento;
  } Pripady[] = {
      {"", true},          {"localhost", true},     {"LocalHost", true},    {" 127.0.0.1 ", true},
      {"127.0.0.2", true}, {"127.255.1.9", true},   {"::1", true},          {"[::1]", true},
      {Jmeno, true},       {Velka_Pismena(Jmeno), true}, {Jmeno + ".firma.local", true},
      {"192.0.2.1", false}, {"10.0.0.5", false},    {"::2", false},         {"server", false},
      {Jmeno + "X", false}, {"X" + Jmeno, false},   {"127.example.com", false}, {"db." + Jmeno, false},
  };
  for (const auto& P : Pripady) EXPECT_EQ(Host_Je_Tento_Pocitac(P.Host), P.Tento) << P.Host;
}

TEST_F(Sezeni, EmptyDatabaseNameIsRefusedBeforeAnyContact) {
  TSQL S;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, test::kHeslo, "", test::kPort, Chyba), 11);
  EXPECT_EQ(Chyba, "DB=\"\"");
  EXPECT_EQ(S.Spojeni, nullptr);
  EXPECT_EQ(S.Pozadovano.User, test::kUzivatel);
  EXPECT_EQ(S.Pozadovano.Port, test::kPort);
  EXPECT_TRUE(S.Menit_Kurzor);
}

TEST_F(Sezeni, OpenedSessionSpeaksCp1250WithTheDatabaseSelected) {
  // The host information "127.0.0.1 via TCP/IP" is cut at its first blank.
  EXPECT_EQ(Relace.Pripojeno.Host, test::kHost);
  EXPECT_EQ(Relace.Pripojeno.Database, Databaze);
  EXPECT_EQ(Relace.Pripojeno.User, test::kUzivatel);
  EXPECT_EQ(Relace.Pripojeno.Port, test::kPort);
  EXPECT_EQ(Relace.Kodovani.Names, "cp1250");
  EXPECT_EQ(Relace.Kodovani.Collation_Connection, "cp1250_general_ci");

  Provest(Relace,
          "select @@character_set_client, @@character_set_connection, "
          "@@character_set_results, @@collation_connection, database()");
  EXPECT_EQ(Hodnota(Relace, 0, 0), "cp1250");
  EXPECT_EQ(Hodnota(Relace, 0, 1), "cp1250");
  EXPECT_EQ(Hodnota(Relace, 0, 2), "cp1250");
  EXPECT_EQ(Hodnota(Relace, 0, 3), "cp1250_general_ci");
  EXPECT_EQ(Hodnota(Relace, 0, 4), Databaze);

  // cp1250 bytes go in and come back unchanged, and the server reads them as cp1250.
  const std::string Cesky = Utf8_Na_Cp1250("Žluťoučký kůň");
  Provest(Relace, "select '" + Cesky + "', hex(convert('" + Cesky + "' using utf8mb4))");
  EXPECT_EQ(Hodnota(Relace, 0, 0), Cesky);
  EXPECT_EQ(Hodnota(Relace, 0, 1), "C5BD6C75C5A56F75C48D6BC3BD206BC5AFC588");

  // This server knows no SET CHARACTER_SET: only that statement's bit is set.
  EXPECT_EQ(SQL_Nastavit_Kodovani(Relace, Relace.Kodovani), 2);
  TSQLKodovaniCestiny Jen_Nazvy;
  Jen_Nazvy.Names = "utf8mb4";
  EXPECT_EQ(SQL_Nastavit_Kodovani(Relace, Jen_Nazvy), 0);
  EXPECT_EQ(Relace.Kodovani.Names, "utf8mb4");
}

TEST_F(Sezeni, WrongPasswordWithoutALocalServerGives1AndNeverShowsThePassword) {
  TSQL S;
  std::string Chyba;
  const std::string Heslo = "Tajne-Heslo-42";
  EXPECT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, Heslo, Databaze, test::kPort, Chyba), 1);
  EXPECT_NE(Chyba.find("Access denied"), std::string::npos) << Chyba;
  EXPECT_EQ(Chyba.find(Heslo), std::string::npos);
  EXPECT_EQ(SQL_Text_Chyby(S), Chyba);
  EXPECT_EQ(SQL_Cislo_Chyby(S), 1045u);
  EXPECT_TRUE(S.Lokalni_Server.MySQLd.empty());
  EXPECT_TRUE(S.Pripojeno.Database.empty());
  EXPECT_EQ(SQL_Zavrit(S), 0);
  EXPECT_EQ(S.Spojeni, nullptr);  // the failed attempt's handle is released
}

TEST_F(Sezeni, UnknownDatabaseGives101AndLeavesTheSessionClosed) {
  TSQL S;
  std::string Chyba;
  const std::string Neni = Databaze + "_neni";
  EXPECT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, test::kHeslo, Neni, test::kPort, Chyba), 101);
  EXPECT_NE(Chyba.find("Unknown database"), std::string::npos) << Chyba;
  EXPECT_TRUE(S.Pripojeno.Database.empty());
  EXPECT_TRUE(S.Pripojeno.Host.empty());
  EXPECT_TRUE(S.Lokalni_Server.MySQLd.empty());  // no server start for a missing database
  EXPECT_NE(SQL_Dotaz(S, "select 1"), 0);
  EXPECT_EQ(SQL_Zavrit(S), 0);
  EXPECT_EQ(S.Spojeni, nullptr);
}

TEST_F(Sezeni, UnreachableServerGives1WithTheClientError) {
  const test::Mlcici_Port Nikdo(false);
  TSQL S;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(S, test::kLoopback, test::kUzivatel, test::kHeslo, Databaze, Nikdo.Port(), Chyba), 1);
  EXPECT_GE(SQL_Cislo_Chyby(S), 2000u);
  EXPECT_NE(Chyba.find("Can't connect"), std::string::npos) << Chyba;
  SQL_Zavrit(S);
}

TEST_F(Sezeni, PeerThatNeverAnswersEndsWithTheTimeOut) {
  test::Mlcici_Port Ticho(true);
  SQL_Limit_Pripojeni = 1;
  SQL_Limit_Cteni = 1;
  SQL_Limit_Zapisu = 1;
  TSQL S;
  std::string Chyba;
  test::Pojistka_Casu Pojistka(30, [&] { Ticho.Zavrit(); });
  EXPECT_EQ(SQL_Otevrit(S, test::kLoopback, test::kUzivatel, test::kHeslo, Databaze, Ticho.Port(), Chyba), 1);
  EXPECT_FALSE(Pojistka.Skoncit()) << "no time-out ended the connection attempt";
  EXPECT_GE(SQL_Cislo_Chyby(S), 2000u) << Chyba;
  EXPECT_FALSE(Chyba.empty());
  SQL_Zavrit(S);
}

TEST_F(Sezeni, OpeningAnOpenSessionClosesItsConnectionFirst) {
  Provest(Relace, "select connection_id()");
  const std::string Stare_Id = Hodnota(Relace, 0, 0);
  Provest(Relace, "create table t (a int)");

  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace, test::kHost, test::kUzivatel, test::kHeslo, "trivasto", test::kPort, Chyba), 0);
  EXPECT_EQ(Relace.Pripojeno.Database, "trivasto");
  Provest(Relace, "select connection_id(), database()");
  EXPECT_NE(Hodnota(Relace, 0, 0), Stare_Id);
  EXPECT_EQ(Hodnota(Relace, 0, 1), "trivasto");
  // The old connection is gone from the server (it may take the server a moment).
  std::string Pocet;
  for (int i = 0; i < 50; ++i) {
    Provest(Relace, "select count(*) from information_schema.processlist where id = " + Stare_Id);
    Pocet = Hodnota(Relace, 0, 0);
    if (Pocet == "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Pocet, "0");
}

TEST_F(Sezeni, DisconnectedSessionHoldsNothingAndItsNextStatementConnectsLikeTheOpening) {
  // The server admits the user trivasto_jeden one connection at a time: what one session
  // holds, the other cannot get.
  const std::string Jeden = "trivasto_jeden";
  TSQL A, B;
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(A, test::kHost, Jeden, test::kHeslo, Databaze, test::kPort, Chyba), 0) << Chyba;
  // Turned away by a server that runs: no local server is looked for, nothing waited for.
  const auto Od = std::chrono::steady_clock::now();
  EXPECT_EQ(SQL_Otevrit(B, test::kHost, Jeden, test::kHeslo, Databaze, test::kPort, Chyba), 4);
  EXPECT_LT(std::chrono::steady_clock::now() - Od, std::chrono::seconds(SQL_Cekani_Na_Server_ms / 1000));
  EXPECT_EQ(SQL_Cislo_Chyby(B), 1226u) << Chyba;  // the user's own limit reached
  EXPECT_TRUE(B.Lokalni_Server.MySQLd.empty());

  Provest(A, "select connection_id()");
  const std::string Stare_Id = Hodnota(A, 0, 0);
  SQL_Odpojit(A);
  EXPECT_EQ(A.Spojeni, nullptr);
  EXPECT_TRUE(SQL_Je_Otevreno(A));
  EXPECT_EQ(A.Pocet_Radku, 0);  // the rows went with the connection
  EXPECT_EQ(Hodnota(A, 0, 0), "");

  // The server has let the connection go: B gets it. While B holds it, A's statement
  // fails, and A stays open for the next one.
  ASSERT_EQ(SQL_Otevrit(B, test::kHost, Jeden, test::kHeslo, Databaze, test::kPort, Chyba), 0) << Chyba;
  EXPECT_EQ(SQL_Dotaz(A, "select 1"), 2);
  EXPECT_EQ(SQL_Cislo_Chyby(A), 1226u);
  EXPECT_TRUE(SQL_Je_Otevreno(A));
  SQL_Odpojit(B);

  // A new connection, set up as the opening set up the first.
  Provest(A, "select connection_id(), database(), @@character_set_client, @@character_set_results, "
             "@@collation_connection");
  EXPECT_NE(Hodnota(A, 0, 0), Stare_Id);
  EXPECT_EQ(Hodnota(A, 0, 1), Databaze);
  EXPECT_EQ(Hodnota(A, 0, 2), "cp1250");
  EXPECT_EQ(Hodnota(A, 0, 3), "cp1250");
  EXPECT_EQ(Hodnota(A, 0, 4), "cp1250_general_ci");
  const std::string Cesky = Utf8_Na_Cp1250("Žluťoučký kůň");
  Provest(A, "select '" + Cesky + "'");
  EXPECT_EQ(Hodnota(A, 0, 0), Cesky);
  EXPECT_EQ(SQL_Zavrit(A), 0);
  EXPECT_EQ(SQL_Zavrit(B), 0);
  EXPECT_EQ(B.Spojeni, nullptr);
}

TEST_F(Sezeni, ClosingReleasesTheResultAndIsHarmlessTwice) {
  Provest(Relace, "select 1, 2");
  EXPECT_EQ(SQL_Zavrit(Relace), 0);
  EXPECT_TRUE(Relace.Pripojeno.Database.empty());
  EXPECT_EQ(Relace.Vysledek, nullptr);
  EXPECT_FALSE(Relace.Radky);
  EXPECT_EQ(Relace.Spojeni, nullptr);
  // A statement on a closed session fails; closing again does nothing.
  EXPECT_EQ(SQL_Dotaz(Relace, "select 1"), 1);
  EXPECT_EQ(SQL_Zavrit(Relace), 0);
}

TEST_F(Sezeni, BusyCursorOnlyWhileAnOperationRuns) {
  // The program's application object, which owns the cursor over its windows.
  static int argc = 1;
  static char nazev[] = "trivasto_test";
  static char* argv[] = {nazev, nullptr};
  static TAplikace* Aplikace = new TAplikace(argc, argv);  // lives until the process ends
  ASSERT_NE(Aplikace, nullptr);
  ASSERT_EQ(Kurzor_Aplikace(), Bez_Kurzoru_Aplikace);

  TSQL S;
  S.Menit_Kurzor = true;
  EXPECT_EQ(SQL_Kurzor_Nastavit(S), Bez_Kurzoru);
  EXPECT_EQ(Kurzor_Aplikace(), Kurzor_Prace);
  // Nested: the busy cursor is already there and comes back as the saved one.
  const TKurzor Vnitrni = SQL_Kurzor_Nastavit(S);
  EXPECT_EQ(Vnitrni, Kurzor_Prace);
  SQL_Kurzor_Obnovit(S, Vnitrni);
  EXPECT_EQ(Kurzor_Aplikace(), Kurzor_Prace);
  SQL_Kurzor_Obnovit(S, Bez_Kurzoru);
  EXPECT_EQ(Kurzor_Aplikace(), Bez_Kurzoru_Aplikace);

  // Without Menit_Kurzor nothing changes.
  S.Menit_Kurzor = false;
  SQL_Kurzor_Nastavit(S);
  EXPECT_EQ(Kurzor_Aplikace(), Bez_Kurzoru_Aplikace);

  // A whole opening and a statement leave the cursor as they found it.
  TSQL T;
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(T, Databaze));
  Provest(T, "select 1");
  SQL_Zavrit(T);
  EXPECT_EQ(Kurzor_Aplikace(), Bez_Kurzoru_Aplikace);
}

}  // namespace
