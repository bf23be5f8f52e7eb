// System queries and files as Linux answers them: the program's path from /proc, /etc
// as the Windows folder, $TMPDIR, the host name and its addresses, link loops and files
// of /proc.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

TEST(Rutiny_Linux, ProgramPathIsTheExecutableOfProc) {
  char buf[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", buf, sizeof buf - 1), 0);
  EXPECT_EQ(Cesta_Programu(), Utf8_Na_Cp1250(buf));
  EXPECT_EQ(Adresar_Programu(), Utf8_Na_Cp1250(std::filesystem::path(buf).parent_path().string()));
}

TEST(Rutiny_Linux, SystemDirectories) {
  EXPECT_EQ(Adresar_Windows(), "/etc");
  EXPECT_EQ(Rozvinout_SystemRoot("%SystemRoot%/a"), "/etc/a");
  const char* puvodni = std::getenv("TMPDIR");
  const std::string zaloha = puvodni ? puvodni : "";
  setenv("TMPDIR", "/var/tmp//", 1);
  EXPECT_EQ(Adresar_Temp(), "/var/tmp");
  setenv("TMPDIR", "%SystemRoot%/tmp", 1);
  EXPECT_EQ(Adresar_Temp(), "/etc/tmp");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(Adresar_Temp(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(Adresar_Temp(), "/tmp");
  if (puvodni) setenv("TMPDIR", zaloha.c_str(), 1);
}

TEST(Rutiny_Linux, UserAndComputerName) {
  EXPECT_FALSE(Jmeno_Uzivatele().empty());
  if (geteuid() == 0) {
    EXPECT_EQ(Jmeno_Uzivatele(), "root");
  }
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string ocekavano = host;
  ocekavano = ocekavano.substr(0, ocekavano.find('.')).substr(0, 15);
  EXPECT_EQ(Jmeno_Pocitace(), Utf8_Na_Cp1250(ocekavano));
  EXPECT_LE(Jmeno_Pocitace().size(), 15u);
}

TEST(Rutiny_Linux, IpAddressIsTheLastOfTheHostsIpv4Addresses) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The system's own resolver tool, as a program of its own.
  FILE* p = popen(("getent ahostsv4 '" + std::string(host) + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> adresy;
  char radek[512];
  while (fgets(radek, sizeof radek, p)) {
    const std::string a = std::string(radek).substr(0, std::string(radek).find_first_of(" \t\n"));
    if (std::find(adresy.begin(), adresy.end(), a) == adresy.end()) adresy.push_back(a);
  }
  pclose(p);
  EXPECT_EQ(IP_Adresa_Pocitace(), adresy.empty() ? "" : adresy.back());
}

TEST(Rutiny_Linux, ThisSystemHasNoWindowsVersion) {
  EXPECT_EQ(Kod_Verze_Windows(), 0);
  EXPECT_EQ(Verze_Windows(), "");
}

TEST(Rutiny_Linux, FileSizeBehindALinkLoopCannotBeRead) {
  test::Docasny_Adresar d;
  std::filesystem::create_symlink(d / "smycka", d / "smycka");
  EXPECT_EQ(Velikost_Souboru(Utf8_Na_Cp1250(d.Text()) + "/smycka"), -2);
}

TEST(Rutiny_Linux, FilesOfProc) {
  std::string cil = "puvodni";
  EXPECT_EQ(Nacist_Soubor("/proc/self/mem", cil), 2);  // opens, but reading fails
  EXPECT_EQ(cil, "puvodni");
  // Files without a size of their own are read to the end.
  EXPECT_EQ(Nacist_Soubor("/proc/self/comm", cil), 0);
  EXPECT_FALSE(cil.empty());
}

}  // namespace
