// Signatures made by the minisign tool, checked by the update.

#include "update/Overeni_Podpisu.h"

#include <gtest/gtest.h>

#include "Servery.h"

using namespace test;

namespace {

class PodpisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    klic_ = new Klic();
    cizi_ = new Klic();
  }
  static void TearDownTestSuite() {
    delete klic_;
    delete cizi_;
  }
  std::string Soubor(const std::string& Obsah, bool Stary = false) {
    const auto f = tmp_ / "prog.exe";
    Zapsat(f, Obsah);
    klic_->Podepsat(f, Stary);
    return f.string();
  }
  static Klic* klic_;
  static Klic* cizi_;
  Docasny_Adresar tmp_;
};
Klic* PodpisTest::klic_ = nullptr;
Klic* PodpisTest::cizi_ = nullptr;

TEST_F(PodpisTest, AcceptsPrehashedAndLegacySignatures) {
  for (bool stary : {false, true}) {
    const std::string f = Soubor(std::string("binary\0data", 11), stary);
    EXPECT_EQ(Overit_Podpis(f, f + ".minisig", klic_->Verejny()), TOvereni::Platny) << stary;
    // The key line may come with the blanks and line end of a copied text.
    EXPECT_EQ(Overit_Podpis(f, f + ".minisig", "  " + klic_->Verejny() + "\r\n"), TOvereni::Platny);
  }
}

TEST_F(PodpisTest, RefusesWhatDoesNotMatch) {
  const std::string f = Soubor("original");
  const std::string sig = f + ".minisig";
  EXPECT_EQ(Overit_Podpis(f, sig, cizi_->Verejny()), TOvereni::Cizi_Klic);
  EXPECT_EQ(Overit_Podpis(f, sig, ""), TOvereni::Spatny_Klic);
  EXPECT_EQ(Overit_Podpis(f, sig, "bm90IGEga2V5"), TOvereni::Spatny_Klic);
  EXPECT_EQ(Overit_Podpis(f, f + ".neni", klic_->Verejny()), TOvereni::Chybi_Podpis);

  const std::string podpis = Precist(sig);
  // The trusted comment is signed too.
  std::string jiny = podpis;
  jiny.replace(jiny.find("trusted comment: release"), 24, "trusted comment: hacked!");
  Zapsat(sig, jiny);
  EXPECT_EQ(Overit_Podpis(f, sig, klic_->Verejny()), TOvereni::Neplatny_Komentar);
  Zapsat(sig, "untrusted comment: x\nnot base64\n");
  EXPECT_EQ(Overit_Podpis(f, sig, klic_->Verejny()), TOvereni::Vadny_Podpis);

  Zapsat(sig, podpis);
  Zapsat(f, "originaL");
  EXPECT_EQ(Overit_Podpis(f, sig, klic_->Verejny()), TOvereni::Neplatny_Podpis);
  std::filesystem::remove(f);
  EXPECT_EQ(Overit_Podpis(f, sig, klic_->Verejny()), TOvereni::Chybi_Soubor);
}

}  // namespace
