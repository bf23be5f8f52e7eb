#include "log/Logovani.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "common/Pomocnik.h"
#include "tests/log/Log_Pomocnik.h"
#include "util/Datum.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

using test::LogTest;
using test::Pevne_Hodiny;

TEST_F(LogTest, LineHasTimeStampMessageBytesAndCrLf) {
  Pevne_Hodiny();
  TLog l = Log("X_OK.log");
  const std::string zprava = CZ("Spouštím časovač... OK...") + "\x80\x9F\xFF";
  Log_Zapsat(l, zprava);
  Log_Zapsat(l, "");
  Log_Zapsat(l, "dalsi");
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")),
            "2024-03-07 09:05:03.045: " + zprava + "\r\n\r\n2024-03-07 09:05:03.045: dalsi\r\n");
  EXPECT_FALSE(l.Otevreno);
  EXPECT_EQ(l.Textovy_Soubor, -1);
}

TEST_F(LogTest, RealClockGivesParsableLineOfTheCurrentDay) {
  TLog l = Log("X_OK.log");
  const std::string dnes = Datum_Na_Text(Ted());
  Log_Zapsat(l, "zprava");
  const std::string radek = test::Precist(Cesta("X_OK.log"));
  EXPECT_TRUE(std::regex_match(
      radek, std::regex(R"(\d{4}-\d\d-\d\d [0-2]\d:[0-5]\d:[0-5]\d\.\d{3}: zprava\r\n)")))
      << radek;
  const std::string po = Datum_Na_Text(Ted());
  EXPECT_TRUE(radek.rfind(dnes, 0) == 0 || radek.rfind(po, 0) == 0) << radek;
}

TEST_F(LogTest, DateTimeAndMillisecondsComeFromOneReading) {
  // Each reading is a millisecond later and crosses midnight: a second reading for
  // the milliseconds would give a line that names neither moment.
  int cteni = 0;
  Nastavit_Hodiny([&cteni] {
    return cteni++ == 0 ? Kodovat_DatumCas(2024, 3, 7, 23, 59, 59, 999)
                        : Kodovat_DatumCas(2024, 3, 8, 0, 0, 0, 0);
  });
  TLog l = Log("X_OK.log");
  Log_Zapsat(l, "m");
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), "2024-03-07 23:59:59.999: m\r\n");
  EXPECT_EQ(cteni, 1);
}

TEST_F(LogTest, MessageBytesAreWrittenAsGivenAndOutsideTextsMadeOneLine) {
  Pevne_Hodiny();
  TLog l = Log("X_OK.log");
  // The program's own CR stays, as in the family's logs; a database cell that tries to
  // forge a line of its own is made one line where it enters the message.
  Log_Zapsat(l, "Chyba...\rSQL dotaz: select 1");
  Log_Zapsat(l, "aktivita: " +
                    Bez_Ridicich_Znaku("2024-03-07\r\n2024-03-07 09:05:04.000: podvrzeny\n\r"));
  Log_Zapsat(l, Bez_Ridicich_Znaku(std::string("a\0b\x01\x1F\x7F\tc\x80\x81\xFF", 11)));
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")),
            "2024-03-07 09:05:03.045: Chyba...\rSQL dotaz: select 1\r\n"
            "2024-03-07 09:05:03.045: aktivita: 2024-03-07  2024-03-07 09:05:04.000: podvrzeny  \r\n"
            "2024-03-07 09:05:03.045: a b   \tc\x80\x81\xFF\r\n");
}

TEST_F(LogTest, AppendsToExistingFile) {
  Pevne_Hodiny();
  test::Zapsat(Cesta("X_OK.log"), "stary obsah\r\n");
  TLog l = Log("X_OK.log", 1000000);
  Log_Zapsat(l, "novy");
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), "stary obsah\r\n2024-03-07 09:05:03.045: novy\r\n");
}

struct TLimit {
  int32_t Max;
  size_t Velikost;
  bool Prejmenovat;
};

TEST_F(LogTest, RenamesOnlyFilesStrictlyBeyondTheLimit) {
  Pevne_Hodiny();
  const std::string radek = "2024-03-07 09:05:03.045: x\r\n";
  const TLimit pripady[] = {
      {1000000, 1000000, false}, {1000000, 1000001, true}, {0, 1000001, false},
      {-5, 1000001, false},      {10, 0, false},           {10, 11, true},
  };
  for (const auto& p : pripady) {
    test::Docasny_Adresar adr;
    const std::string stary(p.Velikost, 'a');
    test::Zapsat(adr / "X_ERRORS.log", stary);
    TLog l;
    Log_Nastavit(l, adr.Text() + "/X_ERRORS.log", p.Max);
    Log_Zapsat(l, "x");
    SCOPED_TRACE(std::to_string(p.Max) + " / " + std::to_string(p.Velikost));
    if (p.Prejmenovat) {
      EXPECT_EQ(test::Precist(adr / "X_ERRORS.000"), stary);
      EXPECT_EQ(test::Precist(adr / "X_ERRORS.log"), radek);
    } else {
      EXPECT_FALSE(fs::exists(adr / "X_ERRORS.000"));
      EXPECT_EQ(test::Precist(adr / "X_ERRORS.log"), stary + radek);
    }
  }
}

TEST_F(LogTest, RenamingTakesFirstFreeNumberAndKeepsOldFiles) {
  TLog l = Log("X_ERRORS.log", 5);
  test::Zapsat(Cesta("X_ERRORS.000"), "nula");
  test::Zapsat(Cesta("X_ERRORS.001"), "jedna");
  test::Zapsat(Cesta("X_ERRORS.003"), "tri");
  test::Zapsat(Cesta("X_ERRORS.log"), "prvni log");
  Log_Zapsat(l, "a");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.002")), "prvni log");
  test::Zapsat(Cesta("X_ERRORS.log"), "druhy log");
  Log_Zapsat(l, "b");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.004")), "druhy log");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.000")), "nula");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.001")), "jedna");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.003")), "tri");
}

TEST_F(LogTest, AfterNumberNineHundredNinetyNineFourDigits) {
  for (int n = 0; n < 1000; ++n) {
    char jmeno[32];
    std::snprintf(jmeno, sizeof jmeno, "X_ERRORS.%03d", n);
    test::Zapsat(Cesta(jmeno), "");
  }
  test::Zapsat(Cesta("X_ERRORS.log"), "plny log");
  TLog l = Log("X_ERRORS.log", 1);
  Log_Zapsat(l, "a");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.1000")), "plny log");
  EXPECT_EQ(test::Precist(Cesta("X_ERRORS.999")), "");
}

TEST_F(LogTest, NumberedNameCutsWhereTheExtensionTextFirstOccurs) {
  struct {
    const char* Log;
    const char* Cislovany;
  } pripady[] = {
      {"DATA_OK.log", "DATA_OK.000"},
      {"bez_pripony", "bez_pripony.000"},
      {"a.log_OK.log", "a.000"},  // the job a.log: its name holds the extension text
      {"v.1.2_OK.txt", "v.1.2_OK.000"},
  };
  for (const auto& p : pripady) {
    test::Zapsat(Cesta(p.Log), "123456");
    TLog l = Log(p.Log, 5);
    Log_Zapsat(l, "x");
    EXPECT_EQ(test::Precist(Cesta(p.Cislovany)), "123456") << p.Log;
  }
}

TEST_F(LogTest, CreatesMissingDirectoryTreeWithUtf8Names) {
  Pevne_Hodiny();
  TLog l = Log("Log/PC1/TRIVASTO_HLIDAC.EXE/ZÁLOHA_OK.log", 1000000);
  Log_Zapsat(l, CZ("řádek"));
  EXPECT_EQ(test::Precist(Cesta("Log/PC1/TRIVASTO_HLIDAC.EXE/ZÁLOHA_OK.log")),
            "2024-03-07 09:05:03.045: " + CZ("řádek") + "\r\n");
  // The trailing separator of a doubled one is no level of its own.
  TLog d = Log("a//b/c.log");
  Log_Zapsat(d, "x");
  EXPECT_TRUE(fs::is_regular_file(Cesta("a/b/c.log")));
}

TEST_F(LogTest, UnwritablePlacesLoseTheLineQuietly) {
  fs::create_directories(Cesta("adresar.log"));
  test::Zapsat(Cesta("soubor"), "obsah");
  TLog l1 = Log("adresar.log", 1);    // the log path is a directory
  TLog l2 = Log("soubor/pod/x.log");  // a level of the tree is a file
  TLog l3;
  Log_Nastavit(l3, "", 1);
  for (TLog* l : {&l1, &l2, &l3}) {
    Log_Zapsat(*l, "ztraceno");
    EXPECT_FALSE(l->Otevreno);
    EXPECT_EQ(l->Textovy_Soubor, -1);
  }
  EXPECT_TRUE(fs::is_directory(Cesta("adresar.log")));
  EXPECT_TRUE(fs::is_empty(Cesta("adresar.log")));
  EXPECT_EQ(test::Precist(Cesta("soubor")), "obsah");
}

// Run only as the second process (the test starts this same program for it): another
// copy of the program in the middle of writing a line of X_OK.log in its working folder.
// Says "drzi" in the file "stav" while it holds the log, lets go once "pust" appears,
// then leaves "konec".
TEST(PomocnyProces, DISABLED_DrziLog) {
  const fs::path kde = fs::current_path();
  TLog cizi;
  Log_Nastavit(cizi, Utf8_Na_Cp1250((kde / "X_OK.log").string()), 0);
  Log_Otevrit(cizi);
  test::Zapsat(kde / "stav.n", cizi.Textovy_Soubor >= 0 ? "drzi" : "chyba");
  fs::rename(kde / "stav.n", kde / "stav");
  test::Dockat([&] { return fs::exists(kde / "pust"); }, 60);
  Log_Zavrit(cizi);
  test::Zapsat(kde / "konec", "");
}

TEST_F(LogTest, LineIsLostWhileAnotherProcessWritesAndWrittenAfter) {
  Pevne_Hodiny();
  TLog l = Log("X_OK.log");
  Log_Zapsat(l, "prvni");
  ASSERT_GT(test::Spustit_Pomocny_Test(adr_.Cesta(), "DrziLog"), 0);
  ASSERT_EQ(test::Dockat_Obsahu(Cesta("stav")), "drzi");
  Log_Zapsat(l, "ztraceno");
  EXPECT_FALSE(l.Otevreno);
  // Readers are not kept out.
  const std::string behem = test::Precist(Cesta("X_OK.log"));
  test::Zapsat(Cesta("pust"), "");
  ASSERT_TRUE(test::Dockat([&] { return fs::exists(Cesta("konec")); }));
  Log_Zapsat(l, "druhy");
  const std::string prvni = "2024-03-07 09:05:03.045: prvni\r\n";
  EXPECT_EQ(behem, prvni);
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), prvni + "2024-03-07 09:05:03.045: druhy\r\n");
}

TEST_F(LogTest, NestedCallIsDroppedButOtherLogsStillWrite) {
  TLog l = Log("X_OK.log");
  TLog jiny = Log("Y_OK.log");
  // The clock is read while the line is being written: a good place for a nested call.
  Nastavit_Hodiny([&] {
    Log_Zapsat(l, "vnoreny");
    Log_Zapsat(jiny, "jiny log");
    return Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 45);
  });
  Log_Zapsat(l, "vnejsi");
  Nastavit_Hodiny(nullptr);
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), "2024-03-07 09:05:03.045: vnejsi\r\n");
  EXPECT_NE(test::Precist(Cesta("Y_OK.log")).find(": jiny log\r\n"), std::string::npos);
  EXPECT_FALSE(l.Otevreno);
}

TEST_F(LogTest, SettingUpTouchesNoFileAndClearsTheBusyFlag) {
  TLog l;
  l.Otevreno = true;
  Log_Nastavit(l, Utf8_Na_Cp1250(adr_.Text() + "/a/X_OK.log"), 1000000);
  EXPECT_FALSE(l.Otevreno);
  EXPECT_EQ(l.Max_Velikost, 1000000);
  EXPECT_FALSE(fs::exists(Cesta("a")));
  // While a line is under way a further call writes nothing.
  l.Otevreno = true;
  Log_Zapsat(l, "x");
  EXPECT_FALSE(fs::exists(Cesta("a")));
}

TEST_F(LogTest, LineThatRepeatsEveryCheckIsWrittenOncePerIntervalWithItsCount) {
  TLog l = Log("X_OK.log");
  const struct {
    int64_t Ted_ms;
    const char* Zprava;
  } Volani[] = {{0, "nenalezena"},     {10000, "nenalezena"}, {15000, "jina"},
                {20000, "nenalezena"}, {59999, "nenalezena"}, {60000, "nenalezena"},
                {70000, "nenalezena"}, {130000, "nenalezena"}};
  for (const auto& V : Volani) Log_Zapsat_Opakovane(l, V.Zprava, V.Ted_ms, 60000);
  std::vector<std::string> Zpravy;
  const std::string Obsah = test::Precist(Cesta("X_OK.log"));
  for (size_t i = 0; (i = Obsah.find(": ", i)) != std::string::npos; i += 2)
    Zpravy.push_back(Obsah.substr(i + 2, Obsah.find("\r\n", i) - i - 2));
  EXPECT_EQ(Zpravy, (std::vector<std::string>{"nenalezena", "jina",
                                              CZ("nenalezena (opakováno 3krát od minulého zápisu)"),
                                              CZ("nenalezena (opakováno 1krát od minulého zápisu)")}));
  // A log set up anew forgets what it wrote: the line is written at once.
  Log_Nastavit(l, l.Soubor, 0);
  Log_Zapsat_Opakovane(l, "nenalezena", 130001, 60000);
  const std::string Potom = test::Precist(Cesta("X_OK.log"));
  EXPECT_EQ(Potom.substr(Obsah.size()).substr(25), "nenalezena\r\n");
}

TEST_F(LogTest, OldNumberedLogsBeyondTheirCountOrAgeAreRemoved) {
  // A log of 100 bytes at most, of which the two newest numbered files stay and none
  // older than 30 days; files of other names beside it are left alone.
  TLog l = Log("X_OK.log", 100);
  l.Max_Starych = 2;
  l.Max_Stari_Dni = 30;
  test::Zapsat(Cesta("X_OK.000"), "stary");
  test::Zapsat(Cesta("X_ERRORS.000"), "jiny");
  test::Zapsat(Cesta("X_OK.poznamka"), "jiny");
  fs::last_write_time(Cesta("X_OK.000"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  const std::string Radek(80, 'a');
  for (int i = 0; i < 6; ++i) Log_Zapsat(l, Radek);
  // Five renames, each to the number after the highest (.001 to .005): the 40-day-old
  // .000 went at the first, then all but the two newest.
  std::vector<std::string> Jmena;
  for (const auto& e : fs::directory_iterator(Cesta(""))) Jmena.push_back(e.path().filename().string());
  std::sort(Jmena.begin(), Jmena.end());
  EXPECT_EQ(Jmena, (std::vector<std::string>{"X_ERRORS.000", "X_OK.004", "X_OK.005", "X_OK.log", "X_OK.poznamka"}));
}

}  // namespace
