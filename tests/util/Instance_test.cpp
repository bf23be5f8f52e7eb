// The single-instance mark across real processes: this test program, started again,
// holds the name.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "util/Procesy.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

// Run only as the second process (the tests start this same program for it): takes the
// name written in the file "jmeno" of its working folder (cp1250), says "drzi" or
// "obsazeno" in the file "stav", then waits to be ended (two minutes at most).
TEST(PomocnyProces, DISABLED_DrziJmeno) {
  const fs::path kde = fs::current_path();
  const bool obsazeno = Aplikace_Uz_Bezi(test::Precist(kde / "jmeno"), "", "");
  test::Zapsat(kde / "stav.n", obsazeno ? "obsazeno" : "drzi");
  fs::rename(kde / "stav.n", kde / "stav");
  std::this_thread::sleep_for(std::chrono::minutes(2));
}

class Instance_Procesu : public ::testing::Test {
 protected:
  // Starts a copy that takes Jmeno, in a folder of its own; its id, once it has said
  // whether it holds the name.
  int64_t Drzitel(const std::string& Jmeno, const std::string& Ocekavany_Stav) {
    const fs::path slozka = d / std::to_string(spustene.size());
    fs::create_directory(slozka);
    test::Zapsat(slozka / "jmeno", Jmeno);
    const int64_t pid = test::Spustit_Pomocny_Test(slozka, "DrziJmeno");
    EXPECT_GT(pid, 0);
    spustene.push_back(pid);
    EXPECT_EQ(test::Dockat_Obsahu(slozka / "stav"), Ocekavany_Stav);
    return pid;
  }
  void TearDown() override {
    for (int64_t pid : spustene) Ukoncit_Proces(pid, test::Nazev_Programu_Testu());
  }
  test::Docasny_Adresar d;
  std::vector<int64_t> spustene;
};

TEST_F(Instance_Procesu, NameIsTakenWhileItsHolderRunsAndFreeAgainOnceItIsEnded) {
  const std::string jmeno =
      Utf8_Na_Cp1250("TRIVASTO_HLIDAC.EXE_záloha_") + std::to_string(test::Id_Procesu());
  const int64_t drzitel = Drzitel(jmeno, "drzi");
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "", ""));
  EXPECT_FALSE(Aplikace_Uz_Bezi(jmeno + "_jiny", "", ""));  // another name is free meanwhile
  // Ended without a chance to clean up: the system frees the name, and this process
  // takes it.
  ASSERT_EQ(Ukoncit_Proces(drzitel, test::Nazev_Programu_Testu()), 0);
  EXPECT_TRUE(test::Dockat([&] { return !Aplikace_Uz_Bezi(jmeno, "", ""); }));
  Drzitel(jmeno, "obsazeno");
}

}  // namespace
