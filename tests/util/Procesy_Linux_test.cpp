// Starting and ending programs as Linux does it: /bin/sh children, /proc, sessions and
// descriptors, copies of sleep under other names, and QProcess beside our own children.

#include "util/Procesy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

using test::Dockat;

// The process is gone and reaped: no entry, not even a zombie's.
bool Skoncil(int64_t pid) {
  return Dockat([pid] { return !fs::exists("/proc/" + std::to_string(pid)); });
}

std::string Stav_Procesu(int64_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string radek;
  std::getline(f, radek);
  const size_t z = radek.rfind(')');
  return z == std::string::npos || z + 2 >= radek.size() ? "" : radek.substr(z + 2, 1);
}

std::string Cp(const fs::path& p) { return Utf8_Na_Cp1250(p.string()); }

TEST(Procesy, SpustitProgramPassesSplitArgumentsEnvironmentAndNoDescriptors) {
  test::Docasny_Adresar d;
  // A descriptor this process opened without close-on-exec must not reach the child.
  const int otevreny = open("/dev/null", O_RDONLY);
  ASSERT_GE(otevreny, 3);
  setenv("TRIVASTO_ZKOUSKA", "hodnota", 1);
  const std::string skript =
      "cd \"$1\" && printf '%s\\n' \"$0\" \"$2\" > args && printf '%s' \"$TRIVASTO_ZKOUSKA\" > env"
      " && exec > fds && ls /proc/$$/fd && echo ok > hotovo";
  const std::string uloha = Utf8_Na_Cp1250("záloha \"1\" \\x");
  const std::string parametry = "-c " + Uvozovat_Parametr(skript) + " " + Uvozovat_Parametr(uloha) +
                                " " + Uvozovat_Parametr(Cp(d.Cesta())) + " \"dva  slova\"";
  int64_t pid = -1;
  ASSERT_TRUE(Spustit_Program("/bin/sh", parametry, true, pid));
  close(otevreny);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Dockat([&] { return fs::exists(d / "hotovo"); }));
  EXPECT_EQ(test::Precist(d / "args"), "záloha \"1\" \\x\ndva  slova\n");
  EXPECT_EQ(test::Precist(d / "env"), "hodnota");
  EXPECT_EQ(test::Precist(d / "fds"), "0\n1\n2\n");
  EXPECT_TRUE(Skoncil(pid)) << "the ended child stays a zombie";
  unsetenv("TRIVASTO_ZKOUSKA");
}

TEST(Procesy, SpustitProgramRunsInTheGivenFolderOrTheCallers) {
  test::Docasny_Adresar d;
  fs::create_directory(d / "program ř");
  const fs::path puvodni = fs::current_path();
  fs::current_path(d.Cesta());
  // No folder given: the caller's; a folder given: that one (a Czech name among them).
  const std::pair<std::string, fs::path> pripady[] = {{"", d.Cesta()},
                                                      {Cp(d / "program ř"), d / "program ř"}};
  for (const auto& [slozka, kde] : pripady) {
    int64_t pid = 0;
    ASSERT_TRUE(Spustit_Program("/bin/sh", "-c \"pwd -P > '" + Cp(d / "kde") + "'\"", false, pid,
                                nullptr, slozka));
    ASSERT_TRUE(Skoncil(pid));
    EXPECT_EQ(test::Precist(d / "kde"), fs::canonical(kde).string() + "\n");
  }
  // A folder that is not there: no start, and the reason.
  int64_t pid = 7;
  std::string duvod;
  EXPECT_FALSE(Spustit_Program("/bin/sh", "-c true", false, pid, &duvod, Cp(d / "chybi")));
  EXPECT_EQ(duvod, Utf8_Na_Cp1250(std::strerror(ENOENT)));
  fs::current_path(puvodni);
}

TEST(Procesy, SpustitProgramFailures) {
  test::Docasny_Adresar d;
  test::Zapsat(d / "neni_spustitelny", "#!/bin/sh\n");
  // Each failure comes with the system's reason.
  const std::pair<std::string, int> Pripady[] = {
      {Cp(d / "neni"), ENOENT}, {Cp(d / "neni_spustitelny"), EACCES}, {"", ENOENT}};
  for (const auto& [program, chyba] : Pripady) {
    int64_t pid = 77;
    std::string duvod;
    EXPECT_FALSE(Spustit_Program(program, "a", true, pid, &duvod)) << program;
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(duvod, Utf8_Na_Cp1250(std::strerror(chyba))) << program;
  }
}

TEST(Procesy, QProcessKeepsItsExitStatusBesideOurChildren) {
  int64_t pid = 0;
  ASSERT_TRUE(Spustit_Program("/bin/sh", "-c \"exit 3\"", true, pid));
  QProcess p;
  p.start("/bin/sh", {"-c", "exit 7"});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 7);
  EXPECT_TRUE(Skoncil(pid));
}

TEST(Procesy, SpustitNaPozadiDetachesFromSessionAndStreams) {
  test::Docasny_Adresar d;
  const fs::path skript = d / "server.sh";
  test::Zapsat(skript, "#!/bin/sh\ncd '" + d.Text() +
                           "'\np=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                           "echo \"$p\" > proudy\n"
                           "echo $$ > pid\ncut -d' ' -f6 /proc/$$/stat > sezeni\n"
                           "echo ok > hotovo\n");
  fs::permissions(skript, fs::perms::owner_all);
  ASSERT_TRUE(Spustit_Na_Pozadi(Cp(skript)));
  ASSERT_TRUE(Dockat([&] { return fs::exists(d / "hotovo"); }));
  EXPECT_EQ(test::Precist(d / "proudy"), "/dev/null\n/dev/null\n/dev/null\n");
  EXPECT_EQ(test::Precist(d / "sezeni"), test::Precist(d / "pid"));  // leads its own session

  test::Zapsat(d / "neni_spustitelny", "#!/bin/sh\n");
  EXPECT_FALSE(Spustit_Na_Pozadi(Cp(d / "neni_spustitelny")));
  EXPECT_FALSE(Spustit_Na_Pozadi(Cp(d / "neni")));
}

class Ukoncit : public ::testing::Test {
 protected:
  // A copy of sleep under the given file name.
  fs::path Kopie(const std::string& Jmeno) {
    const fs::path kopie = d / Jmeno;
    fs::copy_file("/bin/sleep", kopie, fs::copy_options::overwrite_existing);
    fs::permissions(kopie, fs::perms::owner_all);
    return kopie;
  }
  // Starts Program the way the watchdog starts programs, for a long sleep.
  int64_t Spustit(const fs::path& Program, const std::string& Ocekavany_Nazev) {
    int64_t pid = 0;
    EXPECT_TRUE(Spustit_Program(Cp(Program), "60", true, pid));
    spustene.push_back(pid);
    // The name is the new one only once the program image is loaded.
    EXPECT_TRUE(Dockat([&] {
      std::ifstream f("/proc/" + std::to_string(pid) + "/comm");
      std::string n;
      return std::getline(f, n) && n == Ocekavany_Nazev;
    }));
    return pid;
  }
  void TearDown() override {
    // Only what still runs a copy from this test's folder: an id may have been reused.
    for (int64_t pid : spustene) {
      std::error_code ec;
      const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
      if (!ec && exe.parent_path() == d.Cesta()) kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }
  test::Docasny_Adresar d;
  std::vector<int64_t> spustene;
};

TEST_F(Ukoncit, EndsTheExpectedProgramWhateverTheLetterCase) {
  struct {
    std::string soubor, jmeno_procesu, ocekavany;
  } const pripady[] = {
      {"Trivasto.exe", "Trivasto.exe", "TRIVASTO.EXE"},
      {"robocopy.exe", "robocopy.exe", "ROBOCOPY.EXE"},
      // The kernel keeps 15 characters of the name; the expected one is cut the same way.
      {"Robocopy_dlouhy_nazev.exe", "Robocopy_dlouhy", "ROBOCOPY_DLOUHY_NAZEV.EXE"},
  };
  for (const auto& p : pripady) {
    const int64_t pid = Spustit(Kopie(p.soubor), p.jmeno_procesu);
    EXPECT_EQ(Ukoncit_Proces(pid, p.ocekavany), 0) << p.soubor;
    EXPECT_TRUE(Skoncil(pid)) << p.soubor;
  }
}

TEST_F(Ukoncit, LeavesAnotherProgramAlone) {
  const int64_t pid = Spustit(Kopie("jiny_program"), "jiny_program");
  EXPECT_EQ(Ukoncit_Proces(pid, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(pid, "ROBOCOPY.EXE"), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists("/proc/" + std::to_string(pid)));
  EXPECT_NE(Stav_Procesu(pid), "Z");
  EXPECT_EQ(Ukoncit_Proces(pid, "JINY_PROGRAM"), 0);
  EXPECT_TRUE(Skoncil(pid));
}

TEST_F(Ukoncit, RecognisesTheExecutableWhenTheNameDiffers) {
  // Started through a link of another name: the kernel names the process after the
  // link, while its executable is still Trivasto.exe.
  fs::create_symlink(Kopie("Trivasto.exe"), d / "odkaz");
  const int64_t pid = Spustit(d / "odkaz", "odkaz");
  EXPECT_EQ(Ukoncit_Proces(pid, "TRIVASTO.EXE"), 0);
  EXPECT_TRUE(Skoncil(pid));
}

TEST_F(Ukoncit, NoSuchProcess) {
  const int64_t pid = Spustit(Kopie("Trivasto.exe"), "Trivasto.exe");
  ASSERT_EQ(Ukoncit_Proces(pid, "TRIVASTO.EXE"), 0);
  ASSERT_TRUE(Skoncil(pid));
  EXPECT_EQ(Ukoncit_Proces(pid, "TRIVASTO.EXE"), 3);  // ended and reaped
  EXPECT_EQ(Ukoncit_Proces(0, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(-1, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(INT64_C(1) << 40, "TRIVASTO.EXE"), 3);
}

}  // namespace
