#include "config/Ini_Soubor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>

#include "common/Pomocnik.h"
#include "tests/config/Ini_Pomocnik.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

using test::C;
using test::IniTest;

bool Stejne(const std::string& a, const std::string& b) {
  return Velka_Pismena(a) == Velka_Pismena(b);
}

// As the Windows functions leave it: CR LF, names in the case they were written with.
const std::string kWindows =
    C("[PC1 - Databáze]\r\n"
      "Host=192.168.1.5\r\n"
      "User=zaloha\r\n"
      "Database=trivasto\r\n"
      "Min. počet záloh=10\r\n"
      "[Update]\r\n"
      "Adresa=\\\\Server\r\n"
      "[PC1 - TRIVASTO_HLIDAC.EXE]\r\n"
      "Doba nečinnosti=5\r\n"
      "[PC1 - TRIVASTO_HLIDAC.EXE - ZÁLOHA DAT - Okno]\r\n"
      "X=120\r\n"
      "Y=-40\r\n");

struct TCteni {
  const char* Sekce;
  const char* Klic;
  const char* Hodnota;  // "<none>" when the default comes back
};

TEST_F(IniTest, ReadsWindowsFileWithNamesInAnyCase) {
  Zapsat(kWindows);
  const TCteni pripady[] = {
      {"PC1 - Databáze", "Host", "192.168.1.5"},
      {"pc1 - DATABÁZE", "HOST", "192.168.1.5"},
      {"  PC1 - databáze ", " user ", "zaloha"},
      {"PC1 - Databáze", "MIN. POČET ZÁLOH", "10"},
      {"update", "adresa", "\\\\Server"},
      {"pc1 - trivasto_hlidac.exe", "DOBA NEČINNOSTI", "5"},
      {"PC1 - TRIVASTO_HLIDAC.EXE - záloha dat - okno", "x", "120"},
      {"PC1 - Databaze", "Host", "<none>"},  // a letter without its accent is another letter
      {"PC1 - Databáze", "Heslo", "<none>"},
      {"Chybi", "Host", "<none>"},
  };
  const TIniSoubor ini = Ini();
  for (const auto& p : pripady)
    EXPECT_EQ(ini.Cist_Text(C(p.Sekce), C(p.Klic), "<none>"), C(p.Hodnota))
        << p.Sekce << " / " << p.Klic;
  EXPECT_EQ(ini.Cist_Cislo(C("PC1 - TRIVASTO_HLIDAC.EXE - ZÁLOHA DAT - Okno"), "Y", 0), -40);
  EXPECT_EQ(ini.Sekce(),
            (std::vector<std::string>{C("PC1 - Databáze"), "Update", "PC1 - TRIVASTO_HLIDAC.EXE",
                                      C("PC1 - TRIVASTO_HLIDAC.EXE - ZÁLOHA DAT - Okno")}));
  EXPECT_EQ(ini.Klice(C("pc1 - databáze")),
            (std::vector<std::string>{"Host", "User", "Database", C("Min. počet záloh")}));
  EXPECT_TRUE(ini.Existuje_Sekce("UPDATE"));
  EXPECT_FALSE(ini.Existuje_Sekce("Updat"));
}

TEST_F(IniTest, LineSyntaxValuesTrimmedQuotesCommentsAndStrayLines) {
  Zapsat(
      "Pred=sekci\n"
      "[S]\n"
      "  Mezery \t=  \t hodnota s mezerami \t \n"
      "Prazdna=\n"
      "Dvojite=\"  v uvozovkach  \"\n"
      "Jednoduche='jedna'\n"
      "Nesparovane=\"abc\n"
      "Smisene=\"abc'\n"
      "Jen=\"\n"
      "Vnitrni=a\"b\"c\n"
      "Rovnitka=a=b=c\n"
      ";Komentar=1\n"
      "  ;Odsazeny=1\n"
      "BezRovnitka\n"
      "=bez jmena\n"
      "[Zavorka]v nazvu]\n"
      "K=v\n"
      "[Neuzavrena\n"
      "L=w");
  const TIniSoubor ini = Ini();
  const TCteni pripady[] = {
      {"S", "Mezery", "hodnota s mezerami"},
      {"S", "Prazdna", ""},  // present but empty: no default
      {"S", "Dvojite", "  v uvozovkach  "},
      {"S", "Jednoduche", "jedna"},
      {"S", "Nesparovane", "\"abc"},
      {"S", "Smisene", "\"abc'"},
      {"S", "Jen", "\""},
      {"S", "Vnitrni", "a\"b\"c"},
      {"S", "Rovnitka", "a=b=c"},
      {"S", ";Komentar", "<none>"},
      {"S", "Komentar", "<none>"},
      {"S", "BezRovnitka", "<none>"},
      {"S", "", "<none>"},
      {"", "Pred", "<none>"},
      {"Zavorka]v nazvu", "K", "v"},
      // A '[' line without ']' is no section header: its keys still belong to the last one.
      {"Zavorka]v nazvu", "L", "w"},
  };
  for (const auto& p : pripady)
    EXPECT_EQ(ini.Cist_Text(p.Sekce, p.Klic, "<none>"), p.Hodnota) << p.Klic;
}

TEST_F(IniTest, FirstOccurrenceWinsForDuplicateSectionsAndKeys) {
  Zapsat("[A]\r\nx=1\r\nx=2\r\n[B]\r\nz=0\r\n[a]\r\nx=3\r\ny=4\r\n");
  TIniSoubor ini = Ini();
  EXPECT_EQ(ini.Cist_Text("A", "x", ""), "1");
  EXPECT_EQ(ini.Cist_Text("A", "y", "none"), "none");  // keys of the later [a] are not seen
  EXPECT_EQ(ini.Sekce(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.Klice("a"), (std::vector<std::string>{"x"}));
  ASSERT_TRUE(ini.Zapsat_Text("a", "X", "9"));
  ASSERT_TRUE(ini.Zapsat_Text("a", "y", "5"));
  EXPECT_EQ(Obsah(), "[A]\r\nx=9\r\nx=2\r\ny=5\r\n[B]\r\nz=0\r\n[a]\r\nx=3\r\ny=4\r\n");
}

struct TCislo {
  const char* Text;
  int32_t Vysledek;
};

TEST_F(IniTest, IntegersMustBeWholeDecimal32BitValues) {
  const TCislo pripady[] = {
      {"10", 10},
      {"  -5 ", -5},
      {"+7", 7},
      {"007", 7},
      {"\"42\"", 42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", -1},
      {"-2147483649", -1},
      {"99999999999999999999999", -1},
      {"12abc", -1},
      {"abc", -1},
      {"", -1},
      {"-", -1},
      {"1 2", -1},
      {"0x10", -1},
      {"1.5", -1},
      {"+-1", -1},
  };
  for (const auto& p : pripady) {
    Zapsat(std::string("[S]\r\nK=") + p.Text + "\r\n");
    EXPECT_EQ(Ini().Cist_Cislo("S", "K", -1), p.Vysledek) << p.Text;
  }
  EXPECT_EQ(Ini().Cist_Cislo("S", "Chybi", 77), 77);
}

TEST_F(IniTest, WriteChangesOnlyItsOwnLineAndKeepsEveryOtherByte) {
  // LF and CR LF mixed, comments, blank lines, odd spacing, cp1250 and control bytes.
  const std::string zacatek = C("; nastavení\n[Jiná]\r\n  klíč = stará \t\n\n");
  const std::string konec = "\n[Dalsi]\r\nb=\x01\x80\xFF\r\n\r\n;konec";
  Zapsat(zacatek + "[S]\r\n  Klic  =  1  \r\na=b\r\n\r\n" + konec);
  TIniSoubor ini = Ini();
  ASSERT_TRUE(ini.Zapsat_Text("s", "KLIC", "2"));  // in place, name kept as it stood
  EXPECT_EQ(Obsah(), zacatek + "[S]\r\n  Klic  =2\r\na=b\r\n\r\n" + konec);
  ASSERT_TRUE(ini.Zapsat_Cislo("S", "Novy", -3));  // after the section's last line
  EXPECT_EQ(Obsah(), zacatek + "[S]\r\n  Klic  =2\r\na=b\r\nNovy=-3\r\n\r\n" + konec);
  ASSERT_TRUE(ini.Zapsat_Text(C("Nová sekce"), C("Doba nečinnosti"), "1"));  // at the end
  const std::string vse = zacatek + "[S]\r\n  Klic  =2\r\na=b\r\nNovy=-3\r\n\r\n" + konec + "\r\n" +
                          C("[Nová sekce]\r\nDoba nečinnosti=1\r\n");
  EXPECT_EQ(Obsah(), vse);
  EXPECT_EQ(ini.Cist_Text(C("NOVÁ SEKCE"), C("DOBA NEČINNOSTI"), ""), "1");
  // Writing the value that stands there already leaves the file as it is.
  ASSERT_TRUE(ini.Zapsat_Text("S", "Novy", "-3"));
  EXPECT_EQ(Obsah(), vse);
}

TEST_F(IniTest, WriteIntoEmptySectionAndFileWithoutLineEnd) {
  Zapsat("[Prazdna]\n[Posledni]\nx=1");
  TIniSoubor ini = Ini();
  ASSERT_TRUE(ini.Zapsat_Text("Prazdna", "a", "1"));
  ASSERT_TRUE(ini.Zapsat_Text("Posledni", "y", "2"));
  ASSERT_TRUE(ini.Zapsat_Text("Posledni", "x", "3"));
  EXPECT_EQ(Obsah(), "[Prazdna]\na=1\r\n[Posledni]\nx=3\r\ny=2\r\n");
}

TEST_F(IniTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
  TIniSoubor ini = Ini();
  EXPECT_EQ(ini.Cist_Text("S", "K", "vychozi"), "vychozi");
  EXPECT_EQ(ini.Cist_Cislo("S", "K", 10), 10);
  EXPECT_TRUE(ini.Sekce().empty());
  EXPECT_FALSE(fs::exists(Soubor()));
  ASSERT_TRUE(ini.Zapsat_Text("Update", "Adresa", "\\\\Server"));
  EXPECT_EQ(Obsah(), "[Update]\r\nAdresa=\\\\Server\r\n");
  // A file in a folder that does not exist cannot be made.
  TIniSoubor jinde(Utf8_Na_Cp1250(adr_.Text() + "/chybi/x.ini"));
  EXPECT_FALSE(jinde.Zapsat_Text("S", "K", "v"));
  EXPECT_EQ(jinde.Cist_Text("S", "K", "d"), "d");
}

TEST_F(IniTest, RefusesNamesAndValuesThatCannotStandOnOneLine) {
  Zapsat("[S]\r\nK=1\r\n");
  TIniSoubor ini = Ini();
  const std::pair<std::string, std::string> spatne[] = {
      {"S", ""},   {"S", "  "},   {"S", "a=b"},      {"S", ";k"},
      {"S", "[k"}, {"S", "k\nX"}, {"S\r\n[T]", "k"}, {std::string("S\0T", 3), "k"},
  };
  for (const auto& [sekce, klic] : spatne) EXPECT_FALSE(ini.Zapsat_Text(sekce, klic, "v")) << klic;
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", "1\r\n[Jina]\r\nHost=x"));
  EXPECT_FALSE(ini.Zapsat_Text("S", "K", std::string("a\0b", 3)));
  EXPECT_EQ(Obsah(), "[S]\r\nK=1\r\n");
}

constexpr int kKlicu = 12;

// Writer P's keys: all of one section for the even writers, another for the odd ones.
std::string Sekce_Zapisovatele(int P) { return P % 2 ? "Licha" : "Suda"; }
std::string Klic_Zapisovatele(int P, int K) {
  return "K" + std::to_string(P) + "_" + std::to_string(K);
}

// Run only as one of the writers (the test starts this same program for them): its
// working folder, named by its number, stands in the folder of Trivasto.ini. Begins when
// the file "start" appears there, and leaves "hotovo" in its folder at the end.
TEST(PomocnyProces, DISABLED_Zapisuje) {
  const fs::path kde = fs::current_path();
  const int p = std::stoi(kde.filename().string());
  test::Dockat([&] { return fs::exists(kde.parent_path() / "start"); }, 60);
  TIniSoubor ini(Utf8_Na_Cp1250((kde.parent_path() / "Trivasto.ini").string()));
  bool ok = true;
  for (int k = 0; k < kKlicu; ++k)
    ok = ini.Zapsat_Cislo(Sekce_Zapisovatele(p), Klic_Zapisovatele(p, k), k) && ok;
  test::Zapsat(kde / "hotovo.n", ok ? "ok" : "chyba");
  fs::rename(kde / "hotovo.n", kde / "hotovo");
}

// Programs of the family start together and each writes its defaults: every write of
// every process must be in the file afterwards.
TEST_F(IniTest, WritesOfSeveralProcessesAtOnceAreAllKept) {
  constexpr int kProcesu = 4;
  for (int p = 0; p < kProcesu; ++p) {
    fs::create_directory(adr_ / std::to_string(p));
    ASSERT_GT(test::Spustit_Pomocny_Test(adr_ / std::to_string(p), "Zapisuje"), 0);
  }
  test::Zapsat(adr_ / "start", "");  // all begin together
  for (int p = 0; p < kProcesu; ++p) {
    const fs::path hotovo = adr_ / std::to_string(p) / "hotovo";
    EXPECT_EQ(test::Dockat_Obsahu(hotovo, 120), "ok") << "writer " << p;
  }
  TIniSoubor ini = Ini();
  EXPECT_EQ(ini.Sekce().size(), 2u);
  for (int p = 0; p < kProcesu; ++p)
    for (int k = 0; k < kKlicu; ++k)
      EXPECT_EQ(ini.Cist_Cislo(Sekce_Zapisovatele(p), Klic_Zapisovatele(p, k), -1), k)
          << p << " " << k;
  // No temporary file is left beside it.
  int souboru = 0;
  for (const auto& e : fs::directory_iterator(adr_.Cesta())) souboru += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(souboru, 2);  // Trivasto.ini and start
}

TEST_F(IniTest, BadFilesGiveResultsNotCrashes) {
  // Binary noise with NUL bytes, then a key after it.
  std::mt19937 nahoda(7);
  std::string binarni(200000, '\0');
  for (char& c : binarni) c = static_cast<char>(nahoda());
  Zapsat(binarni + "\r\n[S]\r\nK=ok\r\n");
  EXPECT_EQ(Ini().Cist_Text("S", "K", ""), "ok");
  TIniSoubor ini = Ini();
  ASSERT_TRUE(ini.Zapsat_Text("S", "K", "nove"));
  EXPECT_EQ(Obsah(), binarni + "\r\n[S]\r\nK=nove\r\n");

  // Lines of megabytes: a key and a value of 8 MB each, and no final line end.
  const std::string dlouhy(8 << 20, 'x');
  Zapsat("[S]\r\n" + dlouhy + "=1\r\nK=" + dlouhy);
  EXPECT_EQ(Ini().Cist_Text("S", "K", ""), dlouhy);
  EXPECT_EQ(Ini().Cist_Text("S", dlouhy, ""), "1");
  ASSERT_TRUE(ini.Zapsat_Cislo("S", "K", 5));
  EXPECT_EQ(Ini().Cist_Cislo("S", "K", 0), 5);

  // Many sections: listing them stays linear.
  std::string mnoho;
  for (int i = 0; i < 200000; ++i)
    mnoho += "[S" + std::to_string(i) + "]\r\nK=" + std::to_string(i) + "\r\n";
  Zapsat(mnoho);
  EXPECT_EQ(Ini().Sekce().size(), 200000u);
  EXPECT_EQ(Ini().Cist_Cislo("s199999", "k", 0), 199999);
}

TEST_F(IniTest, FilesThatCannotBeReadGiveDefaultsAndAreNeverRewritten) {
  // Beyond the size the module reads (sparse, so it costs no disk).
  Zapsat("[S]\r\nK=1\r\n");
  fs::resize_file(Soubor(), 65u << 20);
  TIniSoubor velky = Ini();
  EXPECT_EQ(velky.Cist_Text("S", "K", "d"), "d");
  EXPECT_FALSE(velky.Zapsat_Text("S", "K", "2"));
  EXPECT_EQ(fs::file_size(Soubor()), 65u << 20);
  // A directory in the file's place.
  fs::remove(Soubor());
  fs::create_directory(Soubor());
  TIniSoubor adresar = Ini();
  EXPECT_EQ(adresar.Cist_Cislo("S", "K", 3), 3);
  EXPECT_FALSE(adresar.Zapsat_Text("S", "K", "2"));
  EXPECT_TRUE(fs::is_directory(Soubor()));
}

}  // namespace

namespace {

// Random files built from the kinds of lines the module meets: after any write the
// written key reads back and every other key reads as before.
TEST_F(IniTest, AnyWriteReadsBackAndLeavesOtherKeysAlone) {
  const char* radky[] = {"[A]",  "[a]", " [ B ] ", "[C",    "x=1", "X = 2", "y=\"q\"", "z=",
                         ";x=k", "",    "  ",      "smeti", "=3",  "[D]x",  "\t[d]\t"};
  const char* konce[] = {"\r\n", "\n"};
  const char* sekce[] = {"A", "B", "C", "D", "E"};
  const char* klice[] = {"x", "y", "z"};
  std::mt19937 nahoda(2024);
  for (int kolo = 0; kolo < 300; ++kolo) {
    std::string obsah;
    const int pocet = static_cast<int>(nahoda() % 12);
    for (int i = 0; i < pocet; ++i) {
      obsah += radky[nahoda() % std::size(radky)];
      if (i + 1 < pocet || nahoda() % 2) obsah += konce[nahoda() % 2];
    }
    Zapsat(obsah);
    TIniSoubor ini = Ini();
    std::vector<std::string> pred;
    for (const char* s : sekce)
      for (const char* k : klice) pred.push_back(ini.Cist_Text(s, k, "<none>"));
    const char* s = sekce[nahoda() % std::size(sekce)];
    const char* k = klice[nahoda() % std::size(klice)];
    const std::string v = "v" + std::to_string(kolo);
    ASSERT_TRUE(ini.Zapsat_Text(s, k, v));
    size_t i = 0;
    for (const char* s2 : sekce)
      for (const char* k2 : klice) {
        const std::string cekane = (Stejne(s2, s) && Stejne(k2, k)) ? v : pred[i];
        ASSERT_EQ(ini.Cist_Text(s2, k2, "<none>"), cekane) << "[" << s << "] " << k << " in:\n"
                                                           << obsah << "\nafter:\n"
                                                           << Obsah();
        ++i;
      }
  }
}

}  // namespace
