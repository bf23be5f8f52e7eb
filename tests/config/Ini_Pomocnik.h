#pragma once
// Shared by the INI module's suites: a file Trivasto.ini in a fresh folder of the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Pomocnik.h"
#include "config/Ini_Soubor.h"
#include "util/Text.h"

namespace test {

// cp1250 from UTF-8, short enough for tables.
inline std::string C(const std::string& utf8) { return Utf8_Na_Cp1250(utf8); }

class IniTest : public ::testing::Test {
 protected:
  std::filesystem::path Soubor() const { return adr_ / "Trivasto.ini"; }
  TIniSoubor Ini() const { return TIniSoubor(Utf8_Na_Cp1250(Soubor().string())); }
  void Zapsat(const std::string& obsah) const { test::Zapsat(Soubor(), obsah); }
  std::string Obsah() const { return test::Precist(Soubor()); }

  Docasny_Adresar adr_;
};

}  // namespace test
