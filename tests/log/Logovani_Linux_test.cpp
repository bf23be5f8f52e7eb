// Log lines against Linux's own limits: a full file system, the process's file-size
// limit, and another process holding the log.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/Pomocnik.h"
#include "common/Poruchy.h"
#include "log/Logovani.h"
#include "tests/log/Log_Pomocnik.h"

namespace {

using test::LogTest;
using test::Pevne_Hodiny;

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

}  // namespace
