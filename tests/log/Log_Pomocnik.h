#pragma once
// Shared by the log suites: logs in a fresh folder of the test, and a fixed clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Pomocnik.h"
#include "log/Logovani.h"
#include "util/Datum.h"
#include "util/Text.h"

namespace test {

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { Nastavit_Hodiny(nullptr); }

  // A log in the temporary folder; Jmeno is UTF-8, the log gets it in cp1250.
  TLog Log(const std::string& Jmeno, int32_t Max = 0) {
    TLog l;
    Log_Nastavit(l, Utf8_Na_Cp1250(adr_.Text() + "/" + Jmeno), Max);
    return l;
  }
  // The file of Jmeno (UTF-8).
  std::filesystem::path Cesta(const std::string& Jmeno) const {
    return adr_.Cesta() / std::filesystem::path(std::u8string(Jmeno.begin(), Jmeno.end()));
  }

  Docasny_Adresar adr_;
};

inline void Pevne_Hodiny() {
  Nastavit_Hodiny([] { return Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 45); });
}

}  // namespace test
