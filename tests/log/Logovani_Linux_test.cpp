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

}  // namespace
