// Log lines against Linux's own limits: a full file system and the process's file-size
// limit.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/Pomocnik.h"
#include "common/Poruchy.h"
#include "common/Proces.h"
#include "common/Zurnal_Linux.h"
#include "log/Udalosti.h"
#include "platform/Udalosti_Systemu.h"
#include "util/Rutiny.h"
#include "util/Text.h"
#include "log/Logovani.h"
#include "tests/log/Log_Pomocnik.h"

namespace {

using test::LogTest;
using test::Pevne_Hodiny;

// A line that does not fit whole is not written at all; the next one that fits is.
// The space runs out for real: a file system full to its last block, or the
// process's file-size limit (in a child process, which takes the limit alone).
const std::string kStary = std::string(3990, 's') + "\r\n";  // one block, 104 bytes free
// Stamp 25 bytes, text 40 and CR LF 2 make 67 bytes, which fit into the 104 left in the block.
const std::string kKratky = "2024-03-07 09:05:03.045: " + std::string(40, 'k') + "\r\n";
// With stamp and CR LF this makes a line of 327 bytes, more than the 104 left, so a write that
// stopped halfway would leave a visible piece of it.
const std::string kDlouhy(300, 'd');

TEST_F(LogTest, LineIsWrittenWholeOrNotAtAllOnAFullDisk) {
  test::Maly_Disk disk;
  if (!disk.Pripojeno()) GTEST_SKIP() << disk.Duvod();
  Pevne_Hodiny();
  test::Zapsat(disk / "X_OK.log", kStary);
  // Filled only after the log has its block: from here the file can grow inside that block but
  // cannot get another one.
  disk.Zaplnit();
  TLog l;
  Log_Nastavit(l, (disk / "X_OK.log").string(), 0);
  Log_Zapsat(l, kDlouhy);
  EXPECT_EQ(test::Precist(disk / "X_OK.log"), kStary);
  // The failed line must leave neither bytes nor a busy log behind, or this one would not land
  // directly after the old content.
  Log_Zapsat(l, std::string(40, 'k'));
  EXPECT_EQ(test::Precist(disk / "X_OK.log"), kStary + kKratky);
}

TEST_F(LogTest, LineIsWrittenWholeOrNotAtAllAtTheFileSizeLimit) {
  Pevne_Hodiny();
  test::Zapsat(Cesta("X_OK.log"), kStary);
  TLog l = Log("X_OK.log");
  // The limit holds for every file a process writes, so only the child takes it; the parent can
  // still write its own files and judges the result from the log.
  const pid_t dite = fork();
  ASSERT_GE(dite, 0);
  if (dite == 0) {
    signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
    // 3992 + 67 = 4059 bytes: the long line would end at 4319 and fails, the short one ends
    // exactly at the limit.
    const rlim_t kolik = kStary.size() + kKratky.size();
    const rlimit limit{kolik, kolik};
    setrlimit(RLIMIT_FSIZE, &limit);
    Log_Zapsat(l, kDlouhy);
    Log_Zapsat(l, std::string(40, 'k'));
    // The file now stands at the limit, so not even the first byte of this line has room.
    Log_Zapsat(l, kDlouhy);
    // Leaves without running destructors or exit handlers, so the child does not clean up the
    // folder that the parent still reads.
    _exit(0);
  }
  int stav = 0;
  ASSERT_EQ(waitpid(dite, &stav, 0), dite);
  EXPECT_TRUE(WIFEXITED(stav) && WEXITSTATUS(stav) == 0);
  EXPECT_EQ(test::Precist(Cesta("X_OK.log")), kStary + kKratky);
}

TEST(Zkouska_Udalosti, EventGoesToTheJournalAndTheCommandRunsOnceWithSampleFields) {
  test::Docasny_Adresar Adresar;
  test::Prijemce_Datagramu Zurnal(Adresar.Cesta() / "journal");
  // This path is shared by the whole process, so it is pointed at the test's receiver here and set
  // back to the system journal's socket at the end.
  platforma::Soket_Zurnalu = (Adresar.Cesta() / "journal").string();
  const std::string Vystup = (Adresar.Cesta() / "prikaz.txt").string();
  const std::string Prikaz = "printf '%s|%s|%s|%s' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_ZALOHA\" "
                             "\"$TRIVASTO_POCITAC\" \"$TRIVASTO_TEXT\" > '" + Vystup + "'";
  struct Pripad {
    std::string Prikaz;
    // Expected result: 0 only for a command that ended with 0. Exit code 7 and a missing command
    // both give 1; the 7 appears only in the message.
    int Kod;
    std::string Posledni;  // the last line said, UTF-8
  };
  const Pripad Pripady[] = {
      {Prikaz, 0, "Příkaz při události proběhl a skončil s kódem 0."},
      {"exit 7", 1, "Příkaz při události skončil s kódem 7."},
      {"", 1, "Příkaz při události není nastaven (Trivasto.ini, sekce PC1 - TRIVASTO_HLIDAC.EXE)."},
  };
  for (const Pripad& P : Pripady) {
    SCOPED_TRACE(P.Prikaz);
    std::vector<std::string> Zprava;
    EXPECT_EQ(Vyzkouset_Udalost("Trivasto_hlidac.exe", "PC1", P.Prikaz, Zprava), P.Kod);
    // Must stop the test on a mismatch, since both lines are indexed below.
    ASSERT_EQ(Zprava.size(), 2u);
    EXPECT_EQ(Cp1250_Na_Utf8(Zprava[0]), "Událost 1000 (zkouška upozornění) zapsána do systémového logu.");
    EXPECT_EQ(Cp1250_Na_Utf8(Zprava[1]), P.Posledni);
    const auto Prijate = Zurnal.Prijate();
    // One datagram is expected in every round, also when the command fails or is not set: the
    // journal entry does not depend on the command.
    ASSERT_EQ(Prijate.size(), 1u);
    const auto Pole = test::Pole_Zurnalu(Prijate[0]);
    EXPECT_EQ(Pole.at("TRIVASTO_UDALOST"), "1000");
    // 6 is the informational level of syslog.
    EXPECT_EQ(Pole.at("PRIORITY"), "6");
    EXPECT_EQ(Pole.at("MESSAGE"), "zkouška upozornění");
    EXPECT_EQ(Pole.at("SYSLOG_IDENTIFIER"), "Trivasto_hlidac.exe");
  }
  // Only the first case writes this file, so its output still stands after the other two rounds.
  EXPECT_EQ(test::Precist(Vystup), "1000|ZKOUSKA|PC1|zkouška upozornění");
  platforma::Soket_Zurnalu = "/run/systemd/journal/socket";
}

TEST(Zkouska_Udalosti, BuiltToolRunsTheCommandOfItsFoldersIniAndSaysWhatHappened) {
  test::Docasny_Adresar Adresar;
  const std::filesystem::path Nastroj = Adresar.Cesta() / "Trivasto_aktualizace.exe";
  // The tool is copied so that its own folder is the temporary one, where the test decides whether
  // a Trivasto.ini exists.
  std::filesystem::copy_file(std::filesystem::path(TRIVASTO_BIN) / "Trivasto_aktualizace.exe", Nastroj);
  const std::string Pc = Velka_Pismena(Jmeno_Pocitace());
  const std::string Vystup = (Adresar.Cesta() / "prikaz.txt").string();
  // Runs the tool to its end, returns its exit code and puts what it wrote to standard output into
  // Text.
  auto Spustit = [&](std::string& Text) {
    const int Kod = test::Spustit_Program({Nastroj.string(), "zkouska-udalosti"}, Adresar.Cesta(),
                                          Adresar.Cesta() / "out.txt", Adresar.Cesta() / "err.txt", 120);
    Text = test::Precist(Adresar.Cesta() / "out.txt");
    return Kod;
  };
  std::string Text;
  // No Trivasto.ini, so no command.
  EXPECT_EQ(Spustit(Text), 1);
  EXPECT_NE(Text.find("Příkaz při události není nastaven"), std::string::npos) << Text;
  // The section is the one of TRIVASTO_HLIDAC.EXE, not of the tool being run. The key is converted
  // to cp1250, while Pc is in it already. The value ends with a quote but begins with printf, so
  // the quotes do not enclose it as a pair.
  test::Zapsat(Adresar.Cesta() / "Trivasto.ini",
               "[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" + Utf8_Na_Cp1250("Příkaz při události") +
                   "=printf '%s|%s|%s' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_POCITAC\" \"$TRIVASTO_NECINNOST\" > '" +
                   Vystup + "'\r\n");
  EXPECT_EQ(Spustit(Text), 0) << Text;
  EXPECT_NE(Text.find("Příkaz při události proběhl a skončil s kódem 0."), std::string::npos) << Text;
  // The computer name stands in the ini in cp1250 but reaches the command's environment as UTF-8,
  // hence the conversion.
  EXPECT_EQ(test::Precist(Vystup), "1000|" + Cp1250_Na_Utf8(Pc) + "|60");
  // Given more than the command's name: the usage, exit code 2.
  EXPECT_EQ(test::Spustit_Program({Nastroj.string(), "zkouska-udalosti", "navic"}, Adresar.Cesta(),
                                  Adresar.Cesta() / "out.txt", Adresar.Cesta() / "err.txt", 60),
            2);
}

}  // namespace
