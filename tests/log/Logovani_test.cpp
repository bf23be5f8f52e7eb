#include "log/Logovani.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "common/Pomocnik.h"
#include "common/Poruchy.h"
#include "util/Datum.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { Nastavit_Hodiny(nullptr); }

  // A log in the temporary folder; Jmeno is UTF-8, the log gets it in cp1250.
  TLog Log(const std::string& Jmeno, int32_t Max = 0) {
    TLog l;
    Log_Nastavit(l, Utf8_Na_Cp1250(adr_.Text() + "/" + Jmeno), Max);
    return l;
  }
  fs::path Cesta(const std::string& Jmeno) const { return adr_ / Jmeno; }

  test::Docasny_Adresar adr_;
};

void Pevne_Hodiny() {
  Nastavit_Hodiny([] { return Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 45); });
}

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

TEST_F(LogTest, MessageStaysOneLineWhateverItHolds) {
  Pevne_Hodiny();
  TLog l = Log("X_OK.log");
  // A database cell that tries to forge a line of its own, and other control bytes;
  // TAB and the bytes from 0x80 up are text.
  Log_Zapsat(l, "aktivita 2024-03-07\r\n2024-03-07 09:05:04.000: podvrzeny\n\r");
  Log_Zapsat(l, std::string("a\0b\x01\x1F\x7F\tc\x80\x81\xFF", 11));
  Log_Zapsat(l, "\r\n");
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")),
            "2024-03-07 09:05:03.045: aktivita 2024-03-07  2024-03-07 09:05:04.000: podvrzeny  \r\n"
            "2024-03-07 09:05:03.045: a b   \tc\x80\x81\xFF\r\n"
            "2024-03-07 09:05:03.045:   \r\n");
}

// A line that does not fit whole is not written at all; the next one that fits is.
// The space runs out for real: a file system full to its last block, or the
// process's file-size limit (in a child process, which takes the limit alone).
const std::string kStary = std::string(3990, 's') + "\r\n";  // one block, 104 bytes free
const std::string kKratky = "2024-03-07 09:05:03.045: " + std::string(40, 'k') + "\r\n";
const std::string kDlouhy(300, 'd');

TEST_F(LogTest, LineIsWrittenWholeOrNotAtAllOnAFullDisk) {
  test::Maly_Disk disk;
  if (!disk.Pripojeno()) GTEST_SKIP() << disk.Duvod();
  Pevne_Hodiny();
  test::Zapsat(disk / "X_OK.log", kStary);
  disk.Zaplnit();
  TLog l;
  Log_Nastavit(l, (disk / "X_OK.log").string(), 0);
  Log_Zapsat(l, kDlouhy);
  EXPECT_EQ(test::Precist(disk / "X_OK.log"), kStary);
  Log_Zapsat(l, std::string(40, 'k'));
  EXPECT_EQ(test::Precist(disk / "X_OK.log"), kStary + kKratky);
}

TEST_F(LogTest, LineIsWrittenWholeOrNotAtAllAtTheFileSizeLimit) {
  Pevne_Hodiny();
  test::Zapsat(Cesta("X_OK.log"), kStary);
  TLog l = Log("X_OK.log");
  const pid_t dite = fork();
  ASSERT_GE(dite, 0);
  if (dite == 0) {
    signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
    const rlim_t kolik = kStary.size() + kKratky.size();
    const rlimit limit{kolik, kolik};
    setrlimit(RLIMIT_FSIZE, &limit);
    Log_Zapsat(l, kDlouhy);
    Log_Zapsat(l, std::string(40, 'k'));
    Log_Zapsat(l, kDlouhy);
    _exit(0);
  }
  int stav = 0;
  ASSERT_EQ(waitpid(dite, &stav, 0), dite);
  EXPECT_TRUE(WIFEXITED(stav) && WEXITSTATUS(stav) == 0);
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), kStary + kKratky);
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

TEST_F(LogTest, LineIsLostWhileAnotherProcessWritesAndWrittenAfter) {
  Pevne_Hodiny();
  TLog l = Log("X_OK.log");
  Log_Zapsat(l, "prvni");
  int drzi[2], pust[2];
  ASSERT_EQ(pipe(drzi), 0);
  ASSERT_EQ(pipe(pust), 0);
  const pid_t dite = fork();
  ASSERT_GE(dite, 0);
  if (dite == 0) {
    // Another copy of the program in the middle of writing a line.
    TLog cizi = l;
    Log_Otevrit(cizi);
    const char ok = cizi.Textovy_Soubor >= 0 ? '1' : '0';
    (void)!write(drzi[1], &ok, 1);
    char c;
    (void)!read(pust[0], &c, 1);
    Log_Zavrit(cizi);
    _exit(0);
  }
  char drzeno = 0;
  ASSERT_EQ(read(drzi[0], &drzeno, 1), 1);
  ASSERT_EQ(drzeno, '1');
  Log_Zapsat(l, "ztraceno");
  EXPECT_FALSE(l.Otevreno);
  // Readers are not kept out.
  const std::string behem = test::Precist(Cesta("X_OK.log"));
  ASSERT_EQ(write(pust[1], "x", 1), 1);
  int stav = 0;
  ASSERT_EQ(waitpid(dite, &stav, 0), dite);
  Log_Zapsat(l, "druhy");
  const std::string prvni = "2024-03-07 09:05:03.045: prvni\r\n";
  EXPECT_EQ(behem, prvni);
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), prvni + "2024-03-07 09:05:03.045: druhy\r\n");
  for (int fd : {drzi[0], drzi[1], pust[0], pust[1]}) close(fd);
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

}  // namespace
