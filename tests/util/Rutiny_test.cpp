/*
 * Checks the general routines for text, paths, Windows version codes, files and command lines.
 * Many tests are tables of inputs with expected results, walked by a loop that prints the row's
 * input when a check fails. File tests work in a temporary folder and pass cp1250 paths. The
 * program path is state shared by the whole process, so the test that changes it also resets it.
 */
#include "util/Rutiny.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/Pomocnik.h"
#include "util/Text.h"

namespace {

// One row of the splitting table. With ponechat true the empty pieces are kept: "a\r\n\r\nb\r\n"
// split by "\r\n" gives "a", "", "b", "", and with false just "a" and "b".
struct Pripad_Deleni {
  std::string text;
  std::string oddelovac;
  bool ponechat;
  TPoleString ocekavano;
};

TEST(Rutiny, SeznamToPoleSplitsWithoutOverlap) {
  // Empty text gives no items even when empty pieces are kept, and an empty separator leaves the
  // text as one item. Matching goes from the left and resumes behind each separator: in "a---b"
  // the first "--" is taken at index 1, so the rest starts at index 3 and is "-b".
  const Pripad_Deleni pripady[] = {
      {"a\r\n\r\nb\r\n", "\r\n", true, {"a", "", "b", ""}},
      {"a\r\n\r\nb\r\n", "\r\n", false, {"a", "b"}},
      {"", "\r\n", true, {}},
      {"", "", true, {}},
      {"abc", "", false, {"abc"}},
      {"a---b", "--", true, {"a", "-b"}},
      {"a", "--", true, {"a"}},  // shorter than the separator
      {"--", "--", true, {"", ""}},
      {"--", "--", false, {}},
      {"x;y;;z", ";", true, {"x", "y", "", "z"}},
  };
  for (const auto& p : pripady) {
    TPoleString cil = {"stale", "items"};  // replaced, never appended to
    Seznam_To_Pole(p.text, p.oddelovac, cil, p.ponechat);
    EXPECT_EQ(cil, p.ocekavano) << "text '" << p.text << "' separator '" << p.oddelovac << "'";
  }
}

TEST(Rutiny, PathPieces) {
  // The directory comes without its last separator, so "/a" in the root and "a.txt" without a
  // directory both give an empty text; a caller cannot tell them apart by this result.
  struct {
    std::string cesta, pripona, jmeno, adresar;
  } const pripady[] = {
      {"/x/a.exe", "exe", "a.exe", "/x"},
      {"/x/a", "", "a", "/x"},
      {"/x.d/a", "", "a", "/x.d"},  // a point in the directory is no extension
      {"/x/a.b.c", "c", "a.b.c", "/x"},
      {"a.txt", "txt", "a.txt", ""},
      {"/x/", "", "", "/x"},
      {"/a", "", "a", ""},
  };
  for (const auto& p : pripady) {
    EXPECT_EQ(Pripona_Souboru(p.cesta), p.pripona) << p.cesta;
    EXPECT_EQ(Jmeno_Souboru(p.cesta), p.jmeno) << p.cesta;
    EXPECT_EQ(Adresar_Souboru(p.cesta), p.adresar) << p.cesta;
  }
}

TEST(Rutiny, ZmenitPriponuReplacesOnlyTheLastExtension) {
  // The new extension may come with or without its point. An empty one still leaves the point, so
  // "/x/a.exe" becomes "/x/a.", and a name without an extension gains one.
  struct {
    std::string cesta, pripona, ocekavano;
  } const pripady[] = {
      {"/x/a.exe", "ex_", "/x/a.ex_"},
      {"/x/a.exe", ".ex_", "/x/a.ex_"},
      {"/x/a.b.c", "d", "/x/a.b.d"},
      {"/x/a", "d", "/x/a.d"},
      {"/x/a.exe", "", "/x/a."},
      {"/x/ZALOHA_OK.log", "", "/x/ZALOHA_OK."},
      {"/x/a.c.c", "d", "/x/a.c.d"},   // the same text earlier in the name stays
      {"/x/a.bc.b", "d", "/x/a.bc.d"},
      {"/x.y/a", "d", "/x.y/a.d"},
  };
  for (const auto& p : pripady)
    EXPECT_EQ(Zmenit_Priponu(p.cesta, p.pripona), p.ocekavano) << p.cesta << " + " << p.pripona;
}

TEST(Rutiny, OdstranitKoncovaLomitka) {
  EXPECT_EQ(Odstranit_Koncova_Lomitka("/a/b//"), "/a/b");
  EXPECT_EQ(Odstranit_Koncova_Lomitka("/a/b"), "/a/b");
  // Nothing is kept for the root: separators alone end as an empty text.
  EXPECT_EQ(Odstranit_Koncova_Lomitka("///"), "");
  EXPECT_EQ(Odstranit_Koncova_Lomitka(""), "");
}

TEST(Rutiny, Int64NaText) {
  EXPECT_EQ(Int64_Na_Text(0), "0");
  EXPECT_EQ(Int64_Na_Text(-42), "-42");
  EXPECT_EQ(Int64_Na_Text(INT64_MAX), "9223372036854775807");
  // The smallest value has no positive counterpart in 64 bits, so a conversion that just negated
  // its input would overflow here.
  EXPECT_EQ(Int64_Na_Text(INT64_MIN), "-9223372036854775808");
}

TEST(Rutiny, VersionCodesFromVersionRecords) {
  // A record is read by its family (Nt), then Major and Minor; a pair not known there gives 0.
  // Outside Nt the text matters too: 4.10 with " A" gives 3, while " B" or no text gives 2. When
  // the true version is filled in and its major number is 10, the build decides over the reported
  // 6.2: 19045 gives 13 and 22000 gives 14. With a true major number of 6 the result is the same
  // as for the reported pair alone.
  struct {
    TVerze_Windows v;
    int kod;
  } const pripady[] = {
      {{false, 4, 0, "", false, 0, 0}, 1},
      {{false, 4, 10, " A", false, 0, 0}, 3},
      {{false, 4, 10, " B", false, 0, 0}, 2},
      {{false, 4, 10, "", false, 0, 0}, 2},
      {{false, 4, 90, "", false, 0, 0}, 4},
      {{false, 4, 5, "", false, 0, 0}, 0},
      {{false, 5, 0, "", false, 0, 0}, 0},
      {{true, 0, 0, "", false, 0, 0}, 0},
      {{true, 1, 0, "", false, 0, 0}, 5},
      {{true, 4, 0, "", false, 0, 0}, 5},
      {{true, 5, 0, "", false, 0, 0}, 6},
      {{true, 5, 1, "", false, 0, 0}, 7},
      {{true, 5, 2, "", false, 0, 0}, 8},
      {{true, 5, 3, "", false, 0, 0}, 0},
      {{true, 6, 0, "", false, 0, 0}, 9},
      {{true, 6, 1, "", false, 0, 0}, 10},
      {{true, 6, 2, "", false, 0, 0}, 11},
      {{true, 6, 3, "", false, 0, 0}, 12},
      {{true, 6, 4, "", false, 0, 0}, 0},
      {{true, 7, 0, "", false, 0, 0}, 0},
      {{true, 6, 2, "", true, 19045, 10}, 13},
      {{true, 6, 2, "", true, 22000, 10}, 14},
      {{true, 6, 2, "", true, 22631, 10}, 14},
      {{true, 6, 0, "", true, 6002, 6}, 9},  // a true Vista stays Vista
      {{true, 6, 3, "", true, 9600, 6}, 12},
  };
  for (const auto& p : pripady) {
    EXPECT_EQ(Kod_Verze_Windows(p.v), p.kod)
        << p.v.Nt << " " << p.v.Major << "." << p.v.Minor << " build " << p.v.Skutecny_Build;
  }
  EXPECT_EQ(Verze_Windows(1), "WINDOWS 95");
  EXPECT_EQ(Verze_Windows(3), "WINDOWS 98SE");
  EXPECT_EQ(Verze_Windows(8), "WINDOWS SERVER 2003");
  EXPECT_EQ(Verze_Windows(12), "WINDOWS 8.1");
  EXPECT_EQ(Verze_Windows(14), "WINDOWS 11");
  // Codes outside 1 to 14, negative ones included, give an empty name instead of reading past the
  // known names.
  EXPECT_EQ(Verze_Windows(0), "");
  EXPECT_EQ(Verze_Windows(15), "");
  EXPECT_EQ(Verze_Windows(-1), "");
}

TEST(Rutiny, RozvinoutSystemRootInAnyCase) {
  const std::string windows = Adresar_Windows();
  // The result starts with the Windows folder, so the "x" ahead of the variable is dropped. Only
  // the first variable is replaced, as the next row shows, and one without its closing percent
  // sign leaves the text as it was.
  EXPECT_EQ(Rozvinout_SystemRoot("x%systemroot%/Temp"), windows + "/Temp");
  EXPECT_EQ(Rozvinout_SystemRoot("%SystemRoot%/a/%SYSTEMROOT%"), windows + "/a/%SYSTEMROOT%");
  EXPECT_EQ(Rozvinout_SystemRoot("/tmp/%systemroo"), "/tmp/%systemroo");
}

TEST(Rutiny, SetProgramPathGivesItsDirectory) {
  // Kept before the path is overridden, to prove at the end that setting an empty path brings the
  // real one back. Without that reset, later tests in the same process would see the made-up path.
  const std::string skutecna = Cesta_Programu();
  EXPECT_FALSE(skutecna.empty());
  EXPECT_EQ(Adresar_Programu(), Adresar_Souboru(skutecna));
  Nastavit_Cestu_Programu(Utf8_Na_Cp1250("/opt/záloha/Trivasto_hlidac.exe"));
  EXPECT_EQ(Adresar_Programu(), Utf8_Na_Cp1250("/opt/záloha"));
  Nastavit_Cestu_Programu("/Trivasto_hlidac.exe");  // in the root: no trailing separator
  EXPECT_EQ(Adresar_Programu(), "");
  Nastavit_Cestu_Programu("");
  EXPECT_EQ(Cesta_Programu(), skutecna);
}

TEST(Rutiny, VelikostSouboru) {
  test::Docasny_Adresar d;
  test::Zapsat(d / "a.txt", "12345");
  test::Zapsat(d / "prazdny", "");
  std::filesystem::create_directory(d / "adr");
  const std::string z = Utf8_Na_Cp1250(d.Text());
  EXPECT_EQ(Velikost_Souboru(z + "/a.txt"), 5);
  // An empty file is a valid 0, so callers must take only negative results as "no size".
  EXPECT_EQ(Velikost_Souboru(z + "/prazdny"), 0);
  EXPECT_EQ(Velikost_Souboru(z + "/adr"), -1);  // only files count
  EXPECT_EQ(Velikost_Souboru(z + "/neni"), -1);
  EXPECT_EQ(Velikost_Souboru(z + "/a.txt/x"), -1);
  EXPECT_EQ(Velikost_Souboru(""), -1);
  // A Czech file name reaches the system whole.
  test::Zapsat(d.Cesta() / std::filesystem::path(u8"žluťoučký.txt"), "ab");
  EXPECT_EQ(Velikost_Souboru(z + Utf8_Na_Cp1250("/žluťoučký.txt")), 2);
}

TEST(Rutiny, NacistSoubor) {
  test::Docasny_Adresar d;
  const std::string z = Utf8_Na_Cp1250(d.Text());
  test::Zapsat(d / "a.txt", std::string("radek 1\r\nradek 2\r\n"));
  // The length is given because a string built from the literal alone would stop at the zero byte
  // and leave "po" out of the file.
  test::Zapsat(d / "nula.bin", std::string("pred\0po", 7));
  std::filesystem::create_directory(d / "adr");

  std::string cil = "puvodni";
  EXPECT_EQ(Nacist_Soubor(z + "/a.txt", cil), 0);
  EXPECT_EQ(cil, "radek 1\r\nradek 2\r\n");
  EXPECT_EQ(Nacist_Soubor(z + "/nula.bin", cil), 0);
  EXPECT_EQ(cil, "pred");  // the text ends at the first zero byte

  // Set again so that a failed load can be seen to leave the target untouched.
  cil = "puvodni";
  EXPECT_EQ(Nacist_Soubor(z + "/neni.txt", cil), 1);
  EXPECT_EQ(cil, "puvodni");
  EXPECT_EQ(Nacist_Soubor(z + "/adr", cil), 1);  // a directory is no file
  EXPECT_EQ(cil, "puvodni");
}

TEST(Rutiny, CommandLineSplitsByWindowsRules) {
  // Each backslash and quote is doubled up by C++ escaping here: the row marked "2n + quote" is
  // really a\\"b c", where two backslashes give one and the quote opens a part whose space is
  // kept. A pair of quotes alone is one empty argument, while blank text gives none. \xE1 is á in
  // cp1250 and must pass through unchanged.
  struct {
    std::string radek;
    TPoleString argumenty;
  } const pripady[] = {
      {"", {}},
      {" \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"  a   b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"ab\"cd ef\"gh", {"abcd efgh"}},
      {"a\\b c\\\\", {"a\\b", "c\\\\"}},           // backslashes before no quote stay
      {"a\\\\\"b c\"", {"a\\b c"}},                 // 2n + quote: n, quote delimits
      {"a\\\"b", {"a\"b"}},                           // 2n+1 + quote: n and a literal quote
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"a\"\"b\"", {"a\"b"}},                         // "" inside quotes
      {"\"ab\"\"\"", {"ab\""}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"a b", {"a b"}},                              // an unclosed quote runs to the end
      {"\"z\xE1loha \\\"1\\\"\"", {"z\xE1loha \"1\""}},
  };
  for (const auto& p : pripady)
    EXPECT_EQ(Rozdelit_Prikazovy_Radek(p.radek), p.argumenty) << "[" << p.radek << "]";
}

TEST(Rutiny, QuotedParameterComesBackWhole) {
  const TPoleString argumenty = {"prosta", "",         "a b",    "\"",         "a\\",
                                 "a\\ b\\", "\\\\\"", "x\"y z", "tab\there", "z\xE1loha \"1\""};
  std::string radek;
  for (const auto& a : argumenty) {
    EXPECT_EQ(Rozdelit_Prikazovy_Radek(Uvozovat_Parametr(a)), TPoleString{a}) << "[" << a << "]";
    radek += (radek.empty() ? "" : " ") + Uvozovat_Parametr(a);
  }
  // Splitting the joined line finds what single parameters hide: a quote left open still reads
  // back right at the end of a line, but here it would swallow the parameters behind it.
  EXPECT_EQ(Rozdelit_Prikazovy_Radek(radek), argumenty);
  EXPECT_EQ(Uvozovat_Parametr("prosta"), "prosta");  // nothing to quote
}

}  // namespace

TEST(Rutiny, TextNaCisloTakesOnlyWhole32BitNumbers) {
  // The limits are tested from both sides: 2147483647 fits and 2147483648 does not. The
  // twenty-digit row is too long even for 64 bits, so reading into a wider type and comparing
  // would not be enough without an overflow check. A leading blank is refused, though strtol would
  // skip it.
  struct {
    const char* text;
    bool platne;
    int32_t hodnota;
  } const pripady[] = {
      {"0", true, 0},          {"1234", true, 1234},          {"+7", true, 7},
      {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0}, {"-2147483649", false, 0},    {"", false, 0},
      {"-", false, 0},         {"12abc", false, 0},           {" 5", false, 0},
      {"0x10", false, 0},      {"99999999999999999999", false, 0},
  };
  for (const auto& p : pripady) {
    // No row expects -99, so finding it afterwards proves that a refused text leaves the caller's
    // number unchanged.
    int32_t h = -99;
    EXPECT_EQ(Text_Na_Cislo(p.text, h), p.platne) << p.text;
    EXPECT_EQ(h, p.platne ? p.hodnota : -99) << p.text;
  }
}
