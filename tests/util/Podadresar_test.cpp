/*
 * Creates nested folders under a temporary one and tests for existing files and folders, checking
 * the returned code and then the disk itself through std::filesystem. The expected codes are 0
 * when the whole path is a directory in the end, 1 when the text names no level at all, and 2 when
 * a level cannot be made.
 */
#include "util/Podadresar.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/Pomocnik.h"
#include "util/Kopie_souboru.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

class Podadresar : public ::testing::Test {
 protected:
  // Must stay declared before z: members are initialised in this order and z is built from d.
  test::Docasny_Adresar d;
  std::string z = Utf8_Na_Cp1250(d.Text());  // absolute, cp1250
};

TEST_F(Podadresar, CreatesEveryMissingLevelOfAnAbsolutePath) {
  EXPECT_EQ(Vytvorit_Podadresar(z + "/a/b/c"), 0);
  EXPECT_TRUE(fs::is_directory(d / "a/b/c"));
  // Existing already: nothing to do.
  EXPECT_EQ(Vytvorit_Podadresar(z + "/a/b/c"), 0);
  EXPECT_EQ(Vytvorit_Podadresar(z), 0);
  EXPECT_EQ(Vytvorit_Podadresar("/"), 1);  // separators only
}

TEST_F(Podadresar, TrailingAndDoubledSeparators) {
  EXPECT_EQ(Vytvorit_Podadresar(z + "/x/y//"), 0);
  EXPECT_TRUE(fs::is_directory(d / "x/y"));
  EXPECT_EQ(Vytvorit_Podadresar(z + "//p//q"), 0);
  EXPECT_TRUE(fs::is_directory(d / "p/q"));
}

// On disk in the system's own encoding of names: UTF-8 on Linux, UTF-16 on Windows.
TEST_F(Podadresar, CzechNamesReachTheDiskWhole) {
  // Á is one byte in cp1250 and two in UTF-8, so on Linux a name passed on unconverted would make
  // a different folder and the check below would fail.
  EXPECT_EQ(Vytvorit_Podadresar(z + Utf8_Na_Cp1250("/Log/PC1/ZÁLOHA")), 0);
  EXPECT_TRUE(fs::is_directory(d.Cesta() / fs::path(u8"Log/PC1/ZÁLOHA")));
}

TEST_F(Podadresar, Failures) {
  EXPECT_EQ(Vytvorit_Podadresar(""), 1);
  test::Zapsat(d / "soubor", "x");
  EXPECT_EQ(Vytvorit_Podadresar(z + "/soubor/a/b"), 2);  // a middle part is a file
  EXPECT_FALSE(fs::exists(d / "soubor/a"));
  EXPECT_EQ(Vytvorit_Podadresar(z + "/soubor"), 2);       // the last part is a file
}

TEST_F(Podadresar, LevelsMadeBeforeAFailureStay) {
  // The usual file systems stop at 255 for a name, so level "a" can be made and the next one
  // cannot.
  const std::string dlouhe(300, 'n');  // longer than a name may be
  EXPECT_EQ(Vytvorit_Podadresar(z + "/a/" + dlouhe + "/b"), 2);
  EXPECT_TRUE(fs::is_directory(d / "a"));
}

TEST_F(Podadresar, RelativePathFromTheCurrentDirectory) {
  const fs::path puvodni = fs::current_path();
  // The current directory belongs to the whole process, so it is put back before the disk is
  // checked; EXPECT, unlike ASSERT, lets the test go on to that step after a failure.
  fs::current_path(d.Cesta());
  EXPECT_EQ(Vytvorit_Podadresar("r/s"), 0);
  fs::current_path(puvodni);
  EXPECT_TRUE(fs::is_directory(d / "r/s"));
}

TEST_F(Podadresar, ExistenceTests) {
  test::Zapsat(d / "f", "x");
  EXPECT_TRUE(Adresar_Existuje(z));
  EXPECT_TRUE(Adresar_Existuje("/"));
  EXPECT_FALSE(Adresar_Existuje(z + "/f"));
  EXPECT_FALSE(Adresar_Existuje(z + "/neni"));
  EXPECT_FALSE(Adresar_Existuje(""));
  EXPECT_TRUE(Soubor_Existuje(z + "/f"));
  EXPECT_FALSE(Soubor_Existuje(z));
  EXPECT_FALSE(Soubor_Existuje(z + "/neni"));
  EXPECT_FALSE(Soubor_Existuje(""));
}

}  // namespace
