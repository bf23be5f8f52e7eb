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
  std::string Soubor(const std::string& Obsah, bool Stary = false, const std::string& Komentar = "") {
    const auto f = tmp_ / "prog.exe";
    Zapsat(f, Obsah);
    klic_->Podepsat(f, Stary, Komentar);
    return f.string();
  }
  TOvereni Overit(const std::string& f, const std::string& Klic, const std::string& Nazev = "prog.exe") {
    return Overit_Podpis(f, f + ".minisig", Nazev, Klic);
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
    EXPECT_EQ(Overit(f, klic_->Verejny()), TOvereni::Platny) << stary;
    // The key line may come with the blanks and line end of a copied text.
    EXPECT_EQ(Overit(f, "  " + klic_->Verejny() + "\r\n"), TOvereni::Platny);
  }
}

// A signature vouches for the name in its trusted comment and for no other.
TEST_F(PodpisTest, SignatureHoldsOnlyForTheNameItWasMadeFor) {
  for (bool stary : {false, true}) {
    SCOPED_TRACE(stary);
    const std::string f = Soubor("program", stary);
    EXPECT_EQ(Overit(f, klic_->Verejny(), "prog.exe"), TOvereni::Platny);
    for (const char* jine : {"aktualizace.dat", "PROG.EXE", "prog.ex", "rog.exe", ""})
      EXPECT_EQ(Overit(f, klic_->Verejny(), jine), TOvereni::Cizi_Nazev) << jine;
  }
  // A comment of the publisher's own choosing names no file at all.
  const std::string f = Soubor("program", false, "release file:prog.exe");
  EXPECT_EQ(Overit(f, klic_->Verejny()), TOvereni::Cizi_Nazev);
  // Czech names are compared as minisign wrote them.
  const auto cz = tmp_.Cesta() / std::filesystem::path(u8"žluťoučký.ini");  // UTF-8 on every system
  Zapsat(cz, "data");
  klic_->Podepsat(cz);
  const std::string c = Utf8_Na_Cp1250(tmp_.Text() + "/žluťoučký.ini");
  EXPECT_EQ(Overit_Podpis(c, c + ".minisig", Utf8_Na_Cp1250("žluťoučký.ini"), klic_->Verejny()),
            TOvereni::Platny);
}

TEST_F(PodpisTest, RefusesWhatDoesNotMatch) {
  const std::string f = Soubor("original");
  const std::string sig = f + ".minisig";
  EXPECT_EQ(Overit(f, cizi_->Verejny()), TOvereni::Cizi_Klic);
  EXPECT_EQ(Overit(f, ""), TOvereni::Spatny_Klic);
  EXPECT_EQ(Overit(f, "bm90IGEga2V5"), TOvereni::Spatny_Klic);
  EXPECT_EQ(Overit_Podpis(f, f + ".neni", "prog.exe", klic_->Verejny()), TOvereni::Chybi_Podpis);

  const std::string podpis = Precist(sig);
  // The trusted comment is signed too.
  std::string jiny = podpis;
  const size_t k = jiny.find("file:prog.exe");
  ASSERT_NE(k, std::string::npos);
  jiny.replace(k, 13, "file:data.ini");
  Zapsat(sig, jiny);
  EXPECT_EQ(Overit(f, klic_->Verejny(), "data.ini"), TOvereni::Neplatny_Komentar);
  Zapsat(sig, "untrusted comment: x\nnot base64\n");
  EXPECT_EQ(Overit(f, klic_->Verejny()), TOvereni::Vadny_Podpis);

  Zapsat(sig, podpis);
  Zapsat(f, "originaL");
  EXPECT_EQ(Overit(f, klic_->Verejny()), TOvereni::Neplatny_Podpis);
  std::filesystem::remove(f);
  EXPECT_EQ(Overit(f, klic_->Verejny()), TOvereni::Chybi_Soubor);
}

}  // namespace
