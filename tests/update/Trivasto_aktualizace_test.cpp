// The administrators' tool run as a real process from a copy in an application
// directory of its own.

#include <gtest/gtest.h>

#include "Servery.h"
#include "update/Aktualizace_Software_Class.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

class NastrojTest : public Sdileny_FTP_Test<NastrojTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit({}, [](const fs::path& Koren) {
      const fs::path d = Koren / "www" / "soft_update" / "trivasto";
      fs::create_directories(d);
      Zapsat(d / "aktualizace.ini", "data.ini=2099-01-01\r\nstary.txt=2000-01-01\r\n");
      Zapsat(d / "data.ini", "nova data");
      Zapsat(d / "stary.txt", "x");
      Zapsat(d / "aktualizace.dat", kDokonceni);
      for (const char* n : {"data.ini", "stary.txt", "aktualizace.dat"}) klic_->Podepsat(d / n);
    });
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_aktualizace.exe", A() / "Trivasto_aktualizace.exe");
    Nastaveni("Veřejný klíč", klic_->Verejny());
    Nastaveni("Zdroj 1 host", "127.0.0.1:1");  // does not answer
    Nastaveni("Zdroj 1 IPv4", server_->Host());
    Nastaveni("Zdroj 1 uživatel", kUzivatel);
    Nastaveni("Zdroj 1 heslo", Zakodovat(kHeslo));
  }
  // Runs the tool with the arguments; its exit code, its standard output in Vystup.
  int Spustit_Nastroj(const std::string& Argumenty, std::string& Vystup) {
    const fs::path out = tmp_ / "out.txt", kod = tmp_ / "kod.txt";
    std::system(("cd " + Uvozovky(tmp_.Text()) + " && " +
                 Uvozovky((A() / "Trivasto_aktualizace.exe").string()) + " " + Argumenty + " >" +
                 Uvozovky(out.string()) + " 2>/dev/null; echo $? >" + Uvozovky(kod.string()))
                    .c_str());
    Vystup = Precist(out);
    return std::stoi(Precist(kod));
  }
};

TEST_F(NastrojTest, TestPrintsResultAndUpdateList) {
  Zapsat(A() / "stary.txt", "");
  std::string out;
  EXPECT_EQ(Spustit_Nastroj("test trivasto", out), 0);
  EXPECT_EQ(out, "2\ndata.ini\t2099-01-01\t0000-00-00\t9\naktualizace.dat\t" +
                     Datum_RRRR_MM_DD(Ted()) + "\t0000-00-00\t" + std::to_string(kDokonceni.size()) + "\n");
  EXPECT_FALSE(fs::exists(A() / "data.ini"));  // a check only
  // The answering source (the second entry) is remembered.
  EXPECT_NE(Precist(A() / "aktualizace.ini").find("Server=1"), std::string::npos);

  // A name without an update directory on the server: no source answers.
  EXPECT_EQ(Spustit_Nastroj("test jina", out), 0);
  EXPECT_EQ(out, "-200\n");
}

TEST_F(NastrojTest, InstallRunsOnlyForMissingFileAndEndsAfterStartingFinishingProgram) {
  std::string out;
  EXPECT_EQ(Spustit_Nastroj("instalovat trivasto", out), 0);
  EXPECT_FALSE(fs::exists(A() / "log"));
  EXPECT_EQ(Spustit_Nastroj("instalovat trivasto data.ini", out), 0);
  EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
  std::string spusteno;
  for (int i = 0; i < 500 && spusteno.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fs::exists(A() / "spusteno.txt")) spusteno = Precist(A() / "spusteno.txt");
  }
  EXPECT_EQ(spusteno, (A() / "Trivasto_aktualizace.exe").string() + "\ninstalovat\ntrivasto\ndata.ini\n");
  EXPECT_EQ(Spustit_Nastroj("", out), 2);
  EXPECT_EQ(Spustit_Nastroj("nic trivasto", out), 2);
}

}  // namespace
